/*
 * Turns the form's fields into one image file. The format box decides both the suffix and the
 * encoding: browsing, pressing Return in the name field or choosing a format brings the name into
 * line with it. Apply and OK then lead to save(), which reads the widgets afresh, takes the
 * picture from the main renderer and hands it to ImageFileWriter.
 */
#include "ImageExportDialogImpl.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "FileTools.h"
#include "ImageFileWriter.h"
#include "Question.h"
#include "StatusBar.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "ui_ImageExportDialogBase.h"

ImageExportDialogImpl::ImageExportDialogImpl(QWidget* parent) : ImageExportDialogBase(parent)
{
    form->fileFormatComboBox->addItems(ImageFileWriter::getOutputFormats());
    form->fileFormatComboBox->setCurrentIndex(0);
}

QString ImageExportDialogImpl::getSuffix() const
{
    // PNG in the box gives png, for the file name and, behind "*.", for the browser's filter.
    return form->fileFormatComboBox->currentText().toLower();
}

QString ImageExportDialogImpl::getFolder() const
{
    const QString name = form->fileNameLineEdit->text();
    // The name /a/b.png gives /a; a name without a path resolves against the current directory.
    return name.isEmpty() ? folder : QFileInfo(name).absolutePath();
}

void ImageExportDialogImpl::clickedBrowseButton()
{
    const QString name = form->fileNameLineEdit->text();
    QFileDialog dialog(this, QString(), name.isEmpty() ? folder : name,
                       QStringLiteral("*.") + getSuffix());
    dialog.setObjectName(QStringLiteral("ImageFileBrowser"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Saving asks before it overwrites, once the suffix is complete.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    {
        return;
    }
    // setText does not emit returnPressed, so handleFileNameChanged() does not run and the suffix
    // is completed here.
    form->fileNameLineEdit->setText(
        FileTools::autoCompleteSuffix(dialog.selectedFiles().first(), getSuffix()));
}

void ImageExportDialogImpl::handleFileFormatChanged(const QString& format)
{
    const QString name = form->fileNameLineEdit->text();
    // An empty field must stay empty: getFolder(), the browser and save() take that to mean no
    // file is named yet.
    if (!name.isEmpty())
    {
        form->fileNameLineEdit->setText(FileTools::replaceSuffix(name, format.toLower()));
    }
}

void ImageExportDialogImpl::handleFileNameChanged()
{
    form->fileNameLineEdit->setText(
        FileTools::autoCompleteSuffix(form->fileNameLineEdit->text(), getSuffix()));
}

void ImageExportDialogImpl::save()
{
    const QString name = form->fileNameLineEdit->text();
    if (name.isEmpty())
    {
        return;
    }
    if (QFile::exists(name))
    {
        // Return overwrites, since the first answer is the default; Escape counts as No and leaves
        // the file alone.
        if (!askQuestion(
                this, QStringLiteral("File exists"),
                QStringLiteral("The file\n%1\nalready exists! Do you want to overwrite it?")
                    .arg(name),
                QStringLiteral("Yes"), QStringLiteral("No"), true))
        {
            return;
        }
    }
    RendererManager* manager = RendererManager::getInstance();
    // The picture as it is shown, also when a frame was asked for but not yet drawn.
    manager->renderPendingFrame();
    RendererInterface* renderer = manager->getMainRenderer();
    // Without a main renderer there is no picture, so nothing is written and no message appears.
    if (renderer == nullptr)
    {
        return;
    }
    // -1 asks for the format's default quality, whatever value the disabled slider still shows.
    const int quality =
        form->defaultQualityCheckBox->isChecked() ? -1 : form->qualitySlider->value();
    QString reason;
    if (!ImageFileWriter::write(renderer->getRenderedImage(), name,
                                form->fileFormatComboBox->currentText(), quality, &reason))
    {
        // Both values go into one arg() call, so a %2 inside the file name is not replaced by the
        // reason.
        QMessageBox::warning(
            this, QStringLiteral("Export Image"),
            QStringLiteral("The image could not be saved as\n%1\n%2").arg(name, reason));
        return;
    }
    StatusBar::getInstance()->showMessage(QStringLiteral("Image saved as %1").arg(name), 2000);
}

void ImageExportDialogImpl::clickedApply()
{
    save();
}

void ImageExportDialogImpl::clickedOkay()
{
    save();
    accept();
}

// Empty on purpose of the override: the base version would log a warning at each click.
void ImageExportDialogImpl::clickedHelp()
{
}
