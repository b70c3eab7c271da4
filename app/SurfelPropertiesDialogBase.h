#pragma once

#include <memory>

#include "FormDialog.h"

namespace Ui
{
class SurfelPropertiesDialogBase;
}

// The form of the surfel properties dialog, its connections to the handlers, and handlers that
// only say they are missing until a subclass provides them.
class SurfelPropertiesDialogBase : public FormDialog
{
    Q_OBJECT

public:
    explicit SurfelPropertiesDialogBase(QWidget* parent = nullptr);
    ~SurfelPropertiesDialogBase() override;

public slots:
    virtual void clickedApply();
    virtual void clickedHelp();
    virtual void handleObjectModified();
    virtual void handleObjectAdded();

protected:
    std::unique_ptr<Ui::SurfelPropertiesDialogBase> form;
};
