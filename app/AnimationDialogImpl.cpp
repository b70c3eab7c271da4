/*
 * Plays an animation of the scene, one frame per timeout of a single-shot timer, and hands the
 * rendered pictures to a FrameWriter if they are to be stored. clickedAnimate() fixes the settings
 * and computes the steps, drawNextFrame() moves the scene and restarts the timer, and finish()
 * gives the inputs and the view back. The state goes from Idle to Animating and back, by way of
 * Finishing while the writer still has frames pending. Starting an animation disconnects the
 * scene's signal, so that its own steps do not overwrite the start and end positions.
 */
#include "AnimationDialogImpl.h"

#include <QMessageBox>
#include <QShowEvent>
#include <cmath>

#include "FrameWriter.h"
#include "ImageFileWriter.h"
#include "StringTools.h"
#include "model/Scene.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "ui_AnimationDialogBase.h"

namespace
{

// Indexed by the combo box's current entry, so the order here has to match the entries in the
// form: index 3 means 10 frames per second.
const float framesPerSecondChoices[] = {1, 2, 5, 10, 12, 15, 20, 24, 25, 30};
// Frames drawn ahead of the writer beyond one per encoder: enough to keep it busy, few enough
// to bound the memory.
const int framesAhead = 2;
// Upper limit in pixels for a width or height typed into the dialog; sizes that come from the
// configuration do not pass this check.
const int largestSize = 8192;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

AnimationDialogImpl::AnimationDialogImpl(QWidget* parent)
    : AnimationDialogBase(parent), writer(std::make_unique<FrameWriter>())
{
    form->fileFormatComboBox->addItems(ImageFileWriter::getOutputFormats());
    const QSize size = Configuration::getInstance()->getViewPortSize();
    width = size.width();
    height = size.height();
    float matrix[16];
    Scene::getInstance()->getTransformationMatrix(matrix);
    // Element 14 is the translation along z. Start and end begin equal, so an animation turns
    // without zooming until one of them is edited.
    startPosition = endPosition = matrix[14];
    frameTimer.setSingleShot(true);
    // An interval of zero fires on the next pass of the event loop, after other waiting events had
    // their turn. Being single-shot, the timer has to be started anew for each frame, and not
    // starting it is how drawNextFrame() pauses.
    frameTimer.setInterval(0);
    connect(&frameTimer, &QTimer::timeout, this, &AnimationDialogImpl::drawNextFrame);
    connect(writer.get(), &FrameWriter::frameWritten, this,
            &AnimationDialogImpl::handleFrameWritten);
    connect(writer.get(), &FrameWriter::frameFailed, this, &AnimationDialogImpl::handleFrameFailed);
    refreshFields();
}

AnimationDialogImpl::~AnimationDialogImpl()
{
    frameTimer.stop();
    // The signals are cut before the writer is destroyed, because destroying it waits for pending
    // frames and their reports must not reach a dialog that is being taken apart.
    disconnect(writer.get(), nullptr, this, nullptr);
    writer.reset();
}

void AnimationDialogImpl::showEvent(QShowEvent* event)
{
    connectScene(true);
    // A show event can come more than once without a hide event between; the unique connection
    // keeps the handler from running twice per change.
    connect(Configuration::getInstance(), &Configuration::viewPortSizeChanged, this,
            &AnimationDialogImpl::handleViewPortSizeChanged, Qt::UniqueConnection);
    // While an animation is running or its last frames are being written, its settings stay as
    // they are.
    if (!isRunning())
    {
        float matrix[16];
        Scene::getInstance()->getTransformationMatrix(matrix);
        startPosition = endPosition = matrix[14];
        const QSize size = Configuration::getInstance()->getViewPortSize();
        width = size.width();
        height = size.height();
        refreshFields();
    }
    AnimationDialogBase::showEvent(event);
}

void AnimationDialogImpl::hideEvent(QHideEvent* event)
{
    connectScene(false);
    disconnect(Configuration::getInstance(), nullptr, this, nullptr);
    // Nobody could stop it any more.
    clickedStop();
    AnimationDialogBase::hideEvent(event);
}

void AnimationDialogImpl::connectScene(bool on)
{
    Scene* scene = Scene::getInstance();
    if (on)
    {
        connect(scene, &Scene::sceneMoved, this, &AnimationDialogImpl::handleSceneMoved,
                Qt::UniqueConnection);
    }
    else
    {
        // Drops every connection from the scene to this dialog, so one added elsewhere would be
        // lost here too.
        disconnect(scene, nullptr, this, nullptr);
    }
}

// Writes the members into the widgets. setText does not trigger the edit handlers; setChecked may
// trigger handleStoreAnimationChanged, which then stores the value the member already has.
void AnimationDialogImpl::refreshFields()
{
    form->degreesLineEdit->setText(formatNumber(degrees));
    form->startPositionLineEdit->setText(formatNumber(startPosition));
    form->endPositionLineEdit->setText(formatNumber(endPosition));
    form->durationLineEdit->setText(formatNumber(duration));
    form->widthLineEdit->setText(QString::number(width));
    form->heightLineEdit->setText(QString::number(height));
    form->baseFileNameLineEdit->setText(baseFileName);
    form->directoryLineEdit->setText(directory);
    form->storeAnimationCheckBox->setChecked(storeAnimation);
    refreshLabels();
}

void AnimationDialogImpl::refreshLabels()
{
    // With the defaults of 5 seconds at 30 frames per second the text names 150 frames.
    const QString text = storeAnimation
                             ? QStringLiteral("Storing %1 seconds (%2 frames) - Dimension: (%3, "
                                              "%4) - Rotation: %5 - Zoom: %6 to %7")
                             : QStringLiteral("Animating %1 seconds (%2 frames) - Dimension: (%3, "
                                              "%4) - Rotation: %5 - Zoom: %6 to %7");
    form->formatTextLabel->setText(
        text.arg(formatNumber(duration))
            .arg(formatNumber(duration * framesPerSecond))
            .arg(width)
            .arg(height)
            .arg(formatNumber(degrees), formatNumber(startPosition), formatNumber(endPosition)));
    // A path of up to 24 characters is shown whole; of a longer one the last 22 follow two dots,
    // since its end tells more than its start.
    const QString shown = directory.length() <= 24
                              ? quoted(directory)
                              : QStringLiteral("..") + quoted(directory.right(22));
    // The base name is appended after arg() has run, so a percent sign in it is not taken for a
    // place marker.
    form->pathTextLabel->setText(QStringLiteral("Directory: %1 - Base File Name: ").arg(shown) +
                                 quoted(baseFileName));
}

// Takes the field's number over into the member. Text that is no number leaves the member alone,
// and the field shows the old value again.
void AnimationDialogImpl::editFloat(QLineEdit* edit, float* value)
{
    bool ok = false;
    const float parsed = edit->text().toFloat(&ok);
    if (ok)
    {
        *value = parsed;
    }
    edit->setText(formatNumber(*value));
    refreshLabels();
}

// Works like editFloat but also checks the range: 1 and 8192 are accepted, 0 and 8193 are not. The
// result tells the caller whether the size may be passed on to the configuration.
bool AnimationDialogImpl::editSize(QLineEdit* edit, int* value)
{
    bool ok = false;
    const int parsed = edit->text().toInt(&ok);
    // A picture needs at least one pixel, and one too large for memory would end the program.
    ok = ok && parsed >= 1 && parsed <= largestSize;
    if (ok)
    {
        *value = parsed;
    }
    edit->setText(QString::number(*value));
    refreshLabels();
    return ok;
}

void AnimationDialogImpl::handleDegreesChanged()
{
    editFloat(form->degreesLineEdit, &degrees);
}

void AnimationDialogImpl::handleStartPositionChanged()
{
    editFloat(form->startPositionLineEdit, &startPosition);
}

void AnimationDialogImpl::handleEndPositionChanged()
{
    editFloat(form->endPositionLineEdit, &endPosition);
}

void AnimationDialogImpl::handleDurationChanged()
{
    editFloat(form->durationLineEdit, &duration);
}

void AnimationDialogImpl::handleFPSChanged(int index)
{
    // An index outside the list, such as -1 for no selection, keeps the previous rate.
    if (index >= 0 && index < static_cast<int>(std::size(framesPerSecondChoices)))
    {
        framesPerSecond = framesPerSecondChoices[index];
    }
    refreshLabels();
}

void AnimationDialogImpl::handleWidthChanged()
{
    if (editSize(form->widthLineEdit, &width))
    {
        // If the configuration announces the new size, handleViewPortSizeChanged() merely copies
        // it into the fields and does not set it again, so the two do not call each other
        // endlessly.
        Configuration::getInstance()->setViewPortSize(QSize(width, height));
    }
}

void AnimationDialogImpl::handleHeightChanged()
{
    if (editSize(form->heightLineEdit, &height))
    {
        Configuration::getInstance()->setViewPortSize(QSize(width, height));
    }
}

void AnimationDialogImpl::handleBaseFileNameChanged()
{
    baseFileName = form->baseFileNameLineEdit->text();
    refreshLabels();
}

void AnimationDialogImpl::handleDirectoryChanged()
{
    directory = form->directoryLineEdit->text();
    refreshLabels();
}

void AnimationDialogImpl::setDirectory(const QString& path)
{
    form->directoryLineEdit->setText(path);
    // Setting the text does not emit returnPressed, so the handler is called directly to update
    // the member and the label.
    handleDirectoryChanged();
}

void AnimationDialogImpl::handleStoreAnimationChanged(bool on)
{
    storeAnimation = on;
    refreshLabels();
}

void AnimationDialogImpl::clickedBrowse()
{
    const QString chosen = chooseDirectory(QStringLiteral("AnimationDirBrowser"),
                                           QStringLiteral("Select animation directory"),
                                           form->directoryLineEdit->text());
    // An empty answer means that no directory was chosen; the current one stays.
    if (!chosen.isEmpty())
    {
        form->directoryLineEdit->setText(chosen);
        handleDirectoryChanged();
    }
}

void AnimationDialogImpl::clickedReset()
{
    Scene::getInstance()->setCameraPosition(Configuration::getInstance()->getHomePosition(), true);
}

void AnimationDialogImpl::handleSceneMoved(const float* matrix)
{
    // Moving the scene by hand sets both ends to the new position, which replaces a zoom range
    // typed before.
    startPosition = endPosition = matrix[14];
    form->startPositionLineEdit->setText(formatNumber(startPosition));
    form->endPositionLineEdit->setText(formatNumber(endPosition));
    refreshLabels();
}

void AnimationDialogImpl::handleViewPortSizeChanged(const QSize size)
{
    width = size.width();
    height = size.height();
    form->widthLineEdit->setText(QString::number(width));
    form->heightLineEdit->setText(QString::number(height));
    refreshLabels();
}

// Builds directory, separator, base name, sequence number and suffix. An empty directory gets no
// separator, as that would turn a relative name into one at the root. The suffix is the chosen
// format in lower case, so "PNG" gives ".png".
QString AnimationDialogImpl::getFrameFileName(int k) const
{
    QString file = directory;
    // A directory chosen with Browse... ends without a separator.
    if (!file.isEmpty() && !file.endsWith(QLatin1Char('/')))
    {
        file += QLatin1Char('/');
    }
    file += baseFileName;
    return StringTools::appendSequenceNumber(file, k, 5) + QLatin1Char('.') +
           form->fileFormatComboBox->currentText().toLower();
}

void AnimationDialogImpl::setInputsEnabled(bool enabled)
{
    // The casts give the list's entries one common type; without them the loop could not deduce it
    // from the different widget classes.
    for (QWidget* widget :
         {static_cast<QWidget*>(form->widthLineEdit), static_cast<QWidget*>(form->heightLineEdit),
          static_cast<QWidget*>(form->degreesLineEdit),
          static_cast<QWidget*>(form->xAxisRadioButton),
          static_cast<QWidget*>(form->yAxisRadioButton),
          static_cast<QWidget*>(form->zAxisRadioButton),
          static_cast<QWidget*>(form->continuousCheckBox),
          static_cast<QWidget*>(form->durationLineEdit), static_cast<QWidget*>(form->fpsComboBox),
          static_cast<QWidget*>(form->startPositionLineEdit),
          static_cast<QWidget*>(form->endPositionLineEdit),
          static_cast<QWidget*>(form->directoryLineEdit),
          static_cast<QWidget*>(form->browsePushButton),
          static_cast<QWidget*>(form->baseFileNameLineEdit),
          static_cast<QWidget*>(form->fileFormatComboBox),
          static_cast<QWidget*>(form->storeAnimationCheckBox),
          static_cast<QWidget*>(form->updateDisplayCheckBox),
          static_cast<QWidget*>(form->animatePushButton),
          static_cast<QWidget*>(form->resetPushButton)})
    {
        widget->setEnabled(enabled);
    }
    // Stop is the mirror image of the inputs: it can be pressed just while they are disabled.
    form->stopPushButton->setEnabled(!enabled);
}

void AnimationDialogImpl::clickedAnimate()
{
    // Frames may still be on their way to the writer after a stop, and a new start then would mix
    // two animations.
    if (isRunning())
    {
        return;
    }
    Configuration* configuration = Configuration::getInstance();
    if (configuration->getViewPortSize() != QSize(width, height))
    {
        configuration->setViewPortSize(QSize(width, height));
    }
    state = State::Animating;
    running = true;
    failure.clear();
    setInputsEnabled(false);
    // Otherwise handleSceneMoved() would replace startPosition and endPosition at the steps that
    // are announced.
    connectScene(false);

    const float exactFrames = duration * framesPerSecond;
    // Rounds to the nearest whole frame: 0.25 seconds at 30 frames per second are 7.5, which gives
    // 8.
    frames = static_cast<int>(std::floor(exactFrames + 0.5f));
    // A continuous animation leaves out the closing pose, which would repeat the first one when
    // looped: 360 degrees in 150 frames are steps of 2.4, and the last frame stands at 357.6.
    // Otherwise 149 steps lead from the first frame to the last, which stands at the full 360.
    const int steps = form->continuousCheckBox->isChecked() ? frames : frames - 1;
    // With a single frame no step is taken.
    angleStep = steps > 0 ? degrees / static_cast<float>(steps) : 0.0f;
    // A duration of zero gives no frames; the test keeps it from dividing by zero.
    zStep = exactFrames != 0.0f ? (endPosition - startPosition) / exactFrames : 0.0f;
    axis = form->xAxisRadioButton->isChecked()   ? Vector3D(1, 0, 0)
           : form->zAxisRadioButton->isChecked() ? Vector3D(0, 0, 1)
                                                 : Vector3D(0, 1, 0);
    // Copied for the whole animation, so that drawing, storing and finish() agree on one set of
    // values.
    updateDisplay = form->updateDisplayCheckBox->isChecked();
    storing = storeAnimation;
    format = form->fileFormatComboBox->currentText();
    // A range from 0 to 0 would make Qt show a busy indicator instead of a bar, hence the minimum
    // of 1.
    form->animationProgressBar->setRange(0, std::max(frames, 1));
    form->animationProgressBar->setValue(0);
    writer->restart();
    frame = 0;

    RendererInterface* main = RendererManager::getInstance()->getMainRenderer();
    if (!updateDisplay && main != nullptr && main->getRendererWidget() != nullptr)
    {
        // The frames are still drawn for the files, but the view keeps what it shows.
        main->getRendererWidget()->setUpdatesEnabled(false);
    }
    Scene::getInstance()->setTranslation(0.0f, 0.0f, startPosition, updateDisplay);
    frameTimer.start();
}

// Draws one frame and schedules the next. It returns without restarting the timer in three cases:
// no animation is under way, the animation is over, or the writer is behind.
void AnimationDialogImpl::drawNextFrame()
{
    if (state != State::Animating)
    {
        return;
    }
    if (!running || frame >= frames)
    {
        finish();
        return;
    }
    // With 4 encoders drawing pauses at 6 pending frames. handleFrameWritten() starts the timer
    // again.
    if (storing && writer->getPending() >= writer->getEncoderCount() + framesAhead)
    {
        // Resumed when the writer has caught up.
        return;
    }
    Scene* scene = Scene::getInstance();
    // The first frame shows the starting pose, so n frames take n - 1 steps.
    if (frame > 0)
    {
        scene->translate(0.0f, 0.0f, zStep, false);
        // The factor turns degrees into radians. updateDisplay goes with this second change alone,
        // so the display is not updated for the half-finished step.
        scene->rotate(angleStep * 0.017453292f, axis.x, axis.y, axis.z, updateDisplay);
    }
    presentFrame();
    // Counted up after presentFrame(), which uses the number for the file name; stored frames
    // therefore start at 0.
    ++frame;
    form->animationProgressBar->setValue(frame);
    frameTimer.start();
}

void AnimationDialogImpl::presentFrame()
{
    RendererManager* manager = RendererManager::getInstance();
    if (updateDisplay)
    {
        // Draws the pending frame now, so that the picture fetched below shows the current step.
        manager->renderPendingFrame();
    }
    if (!storing)
    {
        return;
    }
    RendererInterface* main = manager->getMainRenderer();
    if (main == nullptr)
    {
        return;
    }
    if (!updateDisplay || manager->isPreviewRendererEnabled())
    {
        // Not drawn by the scene's announcement: the main renderer is told the pose itself.
        float matrix[16];
        Scene::getInstance()->getTransformationMatrix(matrix);
        main->setSceneView(matrix);
        main->renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT, true);
    }
    writer->write(frame, main->getRenderedImage(), getFrameFileName(frame), format);
}

void AnimationDialogImpl::clickedStop()
{
    // Cleared in any state. While Finishing there is nothing else to do, as no more frames are
    // drawn and the writer's reports lead to the end.
    running = false;
    if (state == State::Animating)
    {
        finish();
    }
}

// Each written frame may be what the dialog waits for: when Finishing, finish() checks again
// whether it was the last; when Animating with an idle timer, drawing had paused for the writer
// and goes on.
void AnimationDialogImpl::handleFrameWritten(int)
{
    if (state == State::Finishing)
    {
        finish();
    }
    else if (state == State::Animating && !frameTimer.isActive())
    {
        frameTimer.start();
    }
}

void AnimationDialogImpl::handleFrameFailed(int failed, const QString& fileName,
                                            const QString& reason)
{
    if (state == State::Idle)
    {
        return;
    }
    // The file name and the reason are filled in by a single arg() call, so a percent sign in the
    // name is not replaced by the reason. The text is set before finish(), which shows it.
    failure = QStringLiteral("Frame %1 could not be stored as\n%2\n%3\n"
                             "The animation was stopped; the frames stored before it are kept.")
                  .arg(failed)
                  .arg(fileName, reason);
    running = false;
    finish();
}

// May run several times for one animation. While frames are pending it just switches to Finishing
// and returns; the writer's next report calls it again, and the call that finds none pending does
// the rest.
void AnimationDialogImpl::finish()
{
    frameTimer.stop();
    if (writer->getPending() > 0)
    {
        state = State::Finishing;
        return;
    }
    // Fills the bar after a complete run, also one with no frames, whose range is 0 to 1. A
    // stopped animation leaves the bar where it was.
    if (frame >= frames)
    {
        form->animationProgressBar->setValue(std::max(frames, 1));
    }
    state = State::Idle;
    running = false;
    RendererInterface* main = RendererManager::getInstance()->getMainRenderer();
    if (main != nullptr && main->getRendererWidget() != nullptr)
    {
        main->getRendererWidget()->setUpdatesEnabled(true);
    }
    if (!updateDisplay)
    {
        // The renderers and the viewing transformation learn where the scene ended.
        Scene* scene = Scene::getInstance();
        scene->setCameraPosition(scene->getCameraPosition(), true);
        RendererManager::getInstance()->renderPendingFrame();
    }
    setInputsEnabled(true);
    // A hidden dialog stays disconnected; showEvent() connects it again.
    if (isVisible())
    {
        connectScene(true);
    }
    // Sent before the warning, which blocks until the user closes it. By then the state is Idle
    // and the inputs are enabled.
    emit animationFinished();
    if (!failure.isEmpty())
    {
        QMessageBox::warning(this, QStringLiteral("Animation"), failure);
    }
}
