#pragma once

#include <memory>

#include "FormDialog.h"
#include "model/SurfelInterface.h"

namespace Ui
{
class StatisticsDialogBase;
}

// The form of the statistics dialog and handlers that only say they are missing until a
// subclass provides them.
class StatisticsDialogBase : public FormDialog
{
    Q_OBJECT

public:
    explicit StatisticsDialogBase(QWidget* parent = nullptr);
    ~StatisticsDialogBase() override;

public slots:
    virtual void handleObjectAdded();
    virtual void handleObjectRemoved();
    virtual void handleActiveObjectChanged();
    virtual void handleSelectionChanged(SurfelInterface::Flag flag);
    virtual void handleMainRendererChanged();
    virtual void handlePreviewRendererChanged();
    virtual void handleMainRendererFPSChanged(const float fps);
    virtual void handlePreviewRendererFPSChanged(const float fps);

protected:
    std::unique_ptr<Ui::StatisticsDialogBase> form;
};
