/*
 * Turns clicks, marker changes and selection changes into calls on the parameterization, the
 * marker manager and the selection tool. Typed settings wait in their fields until a run is
 * started, when they are compared with cached copies and the changed ones are passed on. Brush,
 * property and alpha box together decide the picture shown in the dialog and in the marker view,
 * so a change to one of them ends in refreshPixmap. Marker counts and selection size decide
 * whether a run may start, which updateGenerateButton works out afresh from their owners.
 */
#include "ParameterizationDialogImpl.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "BitmapMarkerView.h"
#include "ExtendedSettings.h"
#include "Parameterization.h"
#include "UnfolderLog.h"
#include "markers/MarkerManager.h"
#include "resources/Brush.h"
#include "resources/BrushChannel.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"
#include "ui_ParameterizationDialogBase.h"

namespace
{

QString floatText(float value)
{
    // Six significant digits, switching to exponent form for small values: 0.00001 shows as 1e-05,
    // which parseFloat reads back.
    return QString::number(static_cast<double>(value), 'g', 6);
}

// The field's value when it holds a valid one; otherwise the field shows the value in use
// again. An accepted value that differs from the one in use replaces it.
template <typename Value, typename Parse, typename Text, typename Setter>
void takeField(QLineEdit* field, Value& cached, Parse parse, Text text, Setter set)
{
    // With 5 in use, the text "abc" puts "5" back into the field and calls no setter, while "7" is
    // cached and passed on. Typing the value already in use changes nothing.
    bool ok = false;
    const Value value = parse(field->text(), &ok);
    if (!ok)
    {
        field->setText(text(cached));
    }
    else if (value != cached)
    {
        cached = value;
        set(value);
    }
}

// Floats that can steer a run: finite ones (a field of "nan" or "inf" is no setting).
float parseFloat(const QString& text, bool* ok)
{
    // toFloat reads the C locale whatever the system's, so "0.5" is accepted and "0,5" is not. The
    // flag is read again below, so ok must not be null.
    const float value = text.toFloat(ok);
    *ok = *ok && std::isfinite(value);
    return value;
}

// A precision of 0 or below would never be reached.
float parsePrecision(const QString& text, bool* ok)
{
    const float value = parseFloat(text, ok);
    *ok = *ok && value > 0.0f;
    return value;
}

unsigned int parseUnsigned(const QString& text, bool* ok)
{
    // Base 10 without sign or fraction: "-1", "2.5" and "0x10" are refused, while "0" passes.
    return text.toUInt(ok, 10);
}

// Asked for at each use instead of being stored; it may be null, so callers test it first.
SelectionTool* selectionTool()
{
    return CoreTools::getInstance()->getSelectionTool();
}

} // namespace

ParameterizationDialogImpl::ParameterizationDialogImpl(Parameterization* parameterization,
                                                       QWidget* parent)
    : ParameterizationDialogBase(parent), parameterization(parameterization),
      view(new BitmapMarkerView(this)), extension(new ExtendedSettings(this))
{
    form->dialogLayout->addWidget(extension);
    extension->hide();

    // Filling an empty combo box makes its first entry current, so currentText already names a
    // property for the next line.
    form->propertyComboBox->addItems(SurfelInterface::getEditableProperties());
    property = SurfelInterface::getSystemProperty(form->propertyComboBox->currentText());
    // Without a chooser the brush stays null, which disables the bitmap button and leaves the
    // default picture.
    BrushChooserTool* chooser = CoreResourceTools::getInstance()->getBrushChooserTool();
    brush = chooser != nullptr ? chooser->getSelectedBrush() : nullptr;
    form->markPropertyBitmapButton->setEnabled(brush != nullptr);

    MarkerManager* markers = MarkerManager::getInstance();
    connect(markers, &MarkerManager::fittingConstraints3DChanged, this,
            &ParameterizationDialogImpl::handleFittingConstraints3DChanged);
    connect(markers, &MarkerManager::fittingConstraints2DChanged, this,
            &ParameterizationDialogImpl::handleFittingConstraints2DChanged);
    if (SelectionTool* tool = selectionTool())
    {
        connect(tool, &SelectionTool::selectionChanged, this,
                &ParameterizationDialogImpl::handleSelectionChanged);
    }
    if (chooser != nullptr)
    {
        connect(chooser, &BrushChooserTool::brushChanged, this,
                &ParameterizationDialogImpl::handleBrushChanged);
        // Its brushes go with it.
        connect(chooser, &QObject::destroyed, this, [this]() { handleBrushChanged(nullptr); });
    }
    // The signals connected above report later changes, so the counts that exist already are read
    // here once.
    form->fittingConstraint3DTextLabel->setNum(
        static_cast<int>(markers->getFittingConstraints3D()->size()));
    form->fittingConstraint2DTextLabel->setNum(
        static_cast<int>(markers->getFittingConstraints2D()->size()));
    fillSettings();
    updateGenerateButton();
    refreshPixmap();
}

ParameterizationDialogImpl::~ParameterizationDialogImpl() = default;

// Loads the cached values together with the texts that show them. The two must start out equal in
// meaning, because readSettings decides by the cached values what has changed.
void ParameterizationDialogImpl::fillSettings()
{
    precision = parameterization->getPrecision();
    coverageThreshold = parameterization->getCoverageThreshold();
    sculptScale = parameterization->getSculptScale();
    numberOfLevels = parameterization->getNumberOfLevels();
    clusterSize = parameterization->getClusterSize();
    extension->getPrecisionLineEdit()->setText(floatText(precision));
    extension->getCoverageThresholdLineEdit()->setText(floatText(coverageThreshold));
    extension->getNumberOfLevelsLineEdit()->setText(QString::number(numberOfLevels));
    extension->getClusterSizeLineEdit()->setText(QString::number(clusterSize));
    form->sculptScaleLineEdit->setText(floatText(sculptScale));
}

bool ParameterizationDialogImpl::isExtensionShown() const
{
    // The button's state is asked, not the widget's visibility, because a child of a hidden dialog
    // counts as invisible even when its settings are unfolded.
    return form->extensionButton->isChecked();
}

void ParameterizationDialogImpl::showExtension(bool show)
{
    // Toggling the button shows or hides the settings through its handler.
    if (form->extensionButton->isChecked() != show)
    {
        form->extensionButton->setChecked(show);
    }
    else
    {
        // setChecked with an unchanged state emits no signal, so the handler is called directly to
        // bring visibility and size into line.
        handleExtensions(show);
    }
}

void ParameterizationDialogImpl::handleExtensions(bool show)
{
    extension->setVisible(show);
    // The size is fixed, so the dialog has to be resized here by the exact height of the part that
    // appears or goes.
    setFixedSize(formWidth, formHeight + (show ? ExtendedSettings::formHeight : 0));
}

void ParameterizationDialogImpl::handleRemoveSelected3D()
{
    MarkerManager::getInstance()->removeSelectedFittingConstraints3D();
}

void ParameterizationDialogImpl::handleRemoveAll3D()
{
    MarkerManager::getInstance()->removeAllFittingConstraints3D(true);
}

void ParameterizationDialogImpl::handleRemoveSelected2D()
{
    MarkerManager::getInstance()->removeSelectedFittingConstraints2D();
}

void ParameterizationDialogImpl::handleRemoveAll2D()
{
    MarkerManager::getInstance()->removeAllFittingConstraints2D();
}

// Each field is judged on its own: a refused precision does not hold back a valid cluster size.
void ParameterizationDialogImpl::readSettings()
{
    Parameterization* p = parameterization;
    takeField(extension->getPrecisionLineEdit(), precision, parsePrecision, floatText,
              [p](float value) { p->setPrecision(value); });
    takeField(extension->getCoverageThresholdLineEdit(), coverageThreshold, parseFloat, floatText,
              [p](float value) { p->setCoverageThreshold(value); });
    const auto intText = [](unsigned int value) { return QString::number(value); };
    takeField(extension->getNumberOfLevelsLineEdit(), numberOfLevels, parseUnsigned, intText,
              [p](unsigned int value) { p->setNumberOfLevels(value); });
    takeField(extension->getClusterSizeLineEdit(), clusterSize, parseUnsigned, intText,
              [p](unsigned int value) { p->setClusterSize(value); });
    takeField(form->sculptScaleLineEdit, sculptScale, parseFloat, floatText,
              [p](float value) { p->setSculptScale(value); });
}

void ParameterizationDialogImpl::handleUVGeneration()
{
    // Override cursors are stacked, so this call needs its matching restore at the end of the
    // method.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Has to come before the computation, since this is where typed values reach the
    // parameterization.
    readSettings();
    parameterization->computeParameterization(form->samplingBitmapRadioButton->isChecked());
    QApplication::restoreOverrideCursor();
}

void ParameterizationDialogImpl::handlePropertyChosen(const QString& text)
{
    // The combo box holds display names; the channels are looked up by the system property behind
    // the name.
    property = SurfelInterface::getSystemProperty(text);
    refreshPixmap();
}

void ParameterizationDialogImpl::handleMarkPropertyBitmap()
{
    // Refreshed before showing, so that the view appears with the current channel.
    refreshPixmap();
    if (view)
    {
        // A view that is already open keeps the place the user gave it.
        if (!view->isVisible())
        {
            // Beside the dialog, where it covers neither the dialog nor the window's menus.
            const QRect frame = frameGeometry();
            // With the dialog's left edge at 500 and a view 400 wide, x is 500 - 400 - 8 = 92. At
            // 300 the result would be -108, so the view is held at 0 and may overlap the dialog.
            view->move(std::max(0, frame.left() - view->width() - 8), frame.top());
        }
        view->show();
        view->raise();
    }
}

void ParameterizationDialogImpl::handleShowAlpha(bool)
{
    // The argument is not needed, because refreshPixmap reads the check box itself.
    refreshPixmap();
}

void ParameterizationDialogImpl::handleBrushChanged(const Brush* newBrush)
{
    // The brush is not owned. Null is a valid value, as when the chooser is destroyed, and must
    // replace the old pointer before the refresh below reads it.
    brush = newBrush;
    form->markPropertyBitmapButton->setEnabled(brush != nullptr);
    refreshPixmap();
}

void ParameterizationDialogImpl::handleFittingConstraints3DChanged(const QList<Marker3D*>* list)
{
    // A null list counts as no markers.
    const int count = list != nullptr ? static_cast<int>(list->size()) : 0;
    form->fittingConstraint3DTextLabel->setNum(count);
    updateGenerateButton();
    qCDebug(unfolderLog,
            "ParameterizationDialogImpl: handleFittingConstraints3DChanged: nof 3D constraints: %d",
            count);
}

void ParameterizationDialogImpl::handleFittingConstraints2DChanged(const QList<Marker2D*>* list)
{
    form->fittingConstraint2DTextLabel->setNum(list != nullptr ? static_cast<int>(list->size())
                                                               : 0);
    updateGenerateButton();
}

void ParameterizationDialogImpl::handleSelectionChanged(SurfelInterface::Flag flag)
{
    // Other selections have no say in whether a run may start.
    if (flag == SurfelInterface::SELECTION_1)
    {
        updateGenerateButton();
    }
}

void ParameterizationDialogImpl::handleClearSelection()
{
    if (SelectionTool* tool = selectionTool())
    {
        tool->clearSelection(true, true);
    }
}

void ParameterizationDialogImpl::handleSelectAll()
{
    if (SelectionTool* tool = selectionTool())
    {
        tool->selectAllVisible(true);
    }
}

void ParameterizationDialogImpl::updateGenerateButton()
{
    SelectionTool* tool = selectionTool();
    MarkerManager* markers = MarkerManager::getInstance();
    // Counts come from the marker manager, not from a signal's list, so every handler can call
    // this without passing anything.
    const qsizetype markers3D = markers->getFittingConstraints3D()->size();
    // Each 3D marker needs a 2D partner: 5 and 5 with a selection enable the button, 5 and 4 do
    // not, nor do 0 and 0.
    form->generateUVButton->setEnabled(
        tool != nullptr && tool->getSelectionSize(SurfelInterface::SELECTION_1) > 0 &&
        markers3D > 0 && markers3D == markers->getFittingConstraints2D()->size());
}

void ParameterizationDialogImpl::refreshPixmap()
{
    const bool alpha = form->showAlphaCheckBox->isChecked();
    const BrushChannel* channel = nullptr;
    if (brush != nullptr)
    {
        // Either lookup may give null, for which the default picture is used below, as it is for a
        // channel with a null bitmap.
        channel = alpha ? brush->getAlphaChannel(property) : brush->getChannel(property);
    }
    QPixmap pixmap;
    if (channel != nullptr && !channel->getBitmap()->isNull())
    {
        pixmap = QPixmap::fromImage(*channel->getBitmap());
    }
    else
    {
        pixmap.load(QStringLiteral("Icons/DefaultPixmap.png"));
    }
    form->propertyPixmapLabel->setPixmap(pixmap);
    if (view)
    {
        // The pixmap is local to this method, so the pointer holds good just for the duration of
        // the call.
        view->showPixmap(&pixmap);
    }
}
