#include "StatisticsDialogBase.h"

#include "ui_StatisticsDialogBase.h"

namespace
{

const char* const formClass = "StatisticsDialogBase";

} // namespace

StatisticsDialogBase::StatisticsDialogBase(QWidget* parent)
    : FormDialog(parent), form(std::make_unique<Ui::StatisticsDialogBase>())
{
    form->setupUi(this);
}

StatisticsDialogBase::~StatisticsDialogBase() = default;

void StatisticsDialogBase::handleObjectAdded()
{
    warnNotImplemented(formClass, "handleObjectAdded");
}

void StatisticsDialogBase::handleObjectRemoved()
{
    warnNotImplemented(formClass, "handleObjectRemoved");
}

void StatisticsDialogBase::handleActiveObjectChanged()
{
    warnNotImplemented(formClass, "handleActiveObjectChanged");
}

void StatisticsDialogBase::handleSelectionChanged(SurfelInterface::Flag)
{
    warnNotImplemented(formClass, "handleSelectionChanged");
}

void StatisticsDialogBase::handleMainRendererChanged()
{
    warnNotImplemented(formClass, "handleMainRendererChanged");
}

void StatisticsDialogBase::handlePreviewRendererChanged()
{
    warnNotImplemented(formClass, "handlePreviewRendererChanged");
}

void StatisticsDialogBase::handleMainRendererFPSChanged(const float)
{
    warnNotImplemented(formClass, "handleMainRendererFPSChanged");
}

void StatisticsDialogBase::handlePreviewRendererFPSChanged(const float)
{
    warnNotImplemented(formClass, "handlePreviewRendererFPSChanged");
}
