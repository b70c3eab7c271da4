#pragma once

#include <memory>

#include "FormDialog.h"

namespace Ui
{
class ImageExportDialogBase;
}

// The form of the image export dialog, its connections to the handlers, and handlers that only
// say they are missing until a subclass provides them.
class ImageExportDialogBase : public FormDialog
{
    Q_OBJECT

public:
    explicit ImageExportDialogBase(QWidget* parent = nullptr);
    ~ImageExportDialogBase() override;

public slots:
    virtual void clickedApply();
    virtual void clickedOkay();
    virtual void clickedHelp();
    virtual void clickedBrowseButton();
    virtual void handleFileFormatChanged(const QString& format);
    virtual void handleFileNameChanged();

protected:
    std::unique_ptr<Ui::ImageExportDialogBase> form;
};
