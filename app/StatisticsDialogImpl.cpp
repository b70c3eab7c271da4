#include "StatisticsDialogImpl.h"

#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/RendererManager.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"
#include "ui_StatisticsDialogBase.h"

StatisticsDialogImpl::StatisticsDialogImpl(QWidget* parent) : StatisticsDialogBase(parent)
{
    using Impl = StatisticsDialogImpl;
    Scene* scene = Scene::getInstance();
    connect(scene, &Scene::objectAdded, this, &Impl::handleObjectAdded);
    connect(scene, &Scene::objectRemoved, this, &Impl::handleObjectRemoved);
    connect(scene, &Scene::activeObjectChanged, this, &Impl::handleActiveObjectChanged);
    if (SelectionTool* selection = CoreTools::getInstance()->getSelectionTool())
    {
        connect(selection, &SelectionTool::selectionChanged, this, &Impl::handleSelectionChanged);
    }
    RendererManager* manager = RendererManager::getInstance();
    connect(manager, &RendererManager::mainRendererChanged, this, &Impl::handleMainRendererChanged);
    connect(manager, &RendererManager::previewRendererChanged, this,
            &Impl::handlePreviewRendererChanged);
    connect(manager, &RendererManager::mainRendererFPSChanged, this,
            &Impl::handleMainRendererFPSChanged);
    connect(manager, &RendererManager::previewRendererFPSChanged, this,
            &Impl::handlePreviewRendererFPSChanged);
    refresh();
}

QString StatisticsDialogImpl::formatFPS(float fps)
{
    return formatNumber(fps) + QStringLiteral("  FPS");
}

void StatisticsDialogImpl::refresh()
{
    Scene* scene = Scene::getInstance();
    form->nofObjectsLabel->setNum(static_cast<int>(scene->getNofObjects()));
    form->nofSurfelsLabel->setText(QString::number(scene->getNofSurfels()));
    SelectionTool* selection = CoreTools::getInstance()->getSelectionTool();
    QLabel* const selected[] = {form->nofSelected1SurfelsLabel, form->nofSelected2SurfelsLabel,
                                form->nofSelected3SurfelsLabel};
    const SurfelInterface::Flag flags[] = {
        SurfelInterface::SELECTION_1, SurfelInterface::SELECTION_2, SurfelInterface::SELECTION_3};
    for (int i = 0; i < 3; ++i)
    {
        selected[i]->setNum(selection != nullptr ? selection->getSelectionSize(flags[i]) : 0);
    }
    handleMainRendererChanged();
    handlePreviewRendererChanged();
    RendererManager* manager = RendererManager::getInstance();
    handleMainRendererFPSChanged(manager->getMainRendererFPS());
    handlePreviewRendererFPSChanged(manager->getPreviewRendererFPS());
    const Object* active = scene->getActiveObject();
    if (scene->getNofObjects() == 0 || active == nullptr)
    {
        form->activeObjectNameLabel->setText(QStringLiteral("-"));
        form->activeObjectNofSurfelsLabel->setText(QStringLiteral("0"));
    }
    else
    {
        form->activeObjectNameLabel->setText(active->getName());
        form->activeObjectNofSurfelsLabel->setText(
            QString::number(active->getSurfelCollection()->getNofSurfels()));
    }
}

void StatisticsDialogImpl::handleObjectAdded()
{
    refresh();
}

void StatisticsDialogImpl::handleObjectRemoved()
{
    refresh();
}

void StatisticsDialogImpl::handleActiveObjectChanged()
{
    refresh();
}

void StatisticsDialogImpl::handleSelectionChanged(SurfelInterface::Flag)
{
    refresh();
}

void StatisticsDialogImpl::handleMainRendererChanged()
{
    form->mainRendererLabel->setText(RendererManager::getInstance()->getMainRendererType() +
                                     QStringLiteral(": "));
}

void StatisticsDialogImpl::handlePreviewRendererChanged()
{
    form->previewRendererLabel->setText(RendererManager::getInstance()->getPreviewRendererType() +
                                        QStringLiteral(": "));
}

void StatisticsDialogImpl::handleMainRendererFPSChanged(const float fps)
{
    form->mainRendererFPSLabel->setText(formatFPS(fps));
}

void StatisticsDialogImpl::handlePreviewRendererFPSChanged(const float fps)
{
    form->previewRendererFPSLabel->setText(formatFPS(fps));
}
