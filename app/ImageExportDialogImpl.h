#pragma once

#include "ImageExportDialogBase.h"

// Saves the main renderer's picture in any format Qt can write. The file name follows the
// chosen format's suffix; an existing file is replaced only when the user agrees and only by a
// complete new one, and a failed write says why.
class ImageExportDialogImpl : public ImageExportDialogBase
{
    Q_OBJECT

public:
    explicit ImageExportDialogImpl(QWidget* parent = nullptr);

    // The folder of the file named last, where Browse... starts while no name is given.
    QString getFolder() const;
    void setFolder(const QString& path) { folder = path; }

public slots:
    void clickedApply() override;
    void clickedOkay() override;
    void clickedHelp() override;
    void clickedBrowseButton() override;
    void handleFileFormatChanged(const QString& format) override;
    void handleFileNameChanged() override;

private:
    QString getSuffix() const;
    void save();

    QString folder;
};
