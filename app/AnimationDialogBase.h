#pragma once

#include <QSize>
#include <memory>

#include "FormDialog.h"

namespace Ui
{
class AnimationDialogBase;
}

// The form of the animation dialog, its connections to the handlers, and handlers that only
// say they are missing until a subclass provides them.
class AnimationDialogBase : public FormDialog
{
    Q_OBJECT

public:
    explicit AnimationDialogBase(QWidget* parent = nullptr);
    ~AnimationDialogBase() override;

public slots:
    virtual void clickedAnimate();
    virtual void clickedStop();
    virtual void clickedReset();
    virtual void clickedBrowse();
    virtual void handleDegreesChanged();
    virtual void handleStartPositionChanged();
    virtual void handleEndPositionChanged();
    virtual void handleDurationChanged();
    virtual void handleFPSChanged(int index);
    virtual void handleWidthChanged();
    virtual void handleHeightChanged();
    virtual void handleBaseFileNameChanged();
    virtual void handleDirectoryChanged();
    virtual void handleStoreAnimationChanged(bool on);
    // The 16 floats of the scene's new transformation.
    virtual void handleSceneMoved(const float* matrix);
    virtual void handleViewPortSizeChanged(const QSize size);

protected:
    std::unique_ptr<Ui::AnimationDialogBase> form;
};
