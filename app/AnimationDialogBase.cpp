/*
 * Builds the animation dialog's form and routes its widgets to the class's virtual slots. The
 * constructor sets up the widgets, then walks two tables that pair a button or a line edit with
 * the slot it triggers; the combo box and the check box have signals with an argument and are
 * connected singly. The slots here do nothing but report through warnNotImplemented which of them
 * was reached, so a subclass overrides those it supports.
 */
#include "AnimationDialogBase.h"

#include "ui_AnimationDialogBase.h"

namespace
{

const char* const formClass = "AnimationDialogBase";

} // namespace

AnimationDialogBase::AnimationDialogBase(QWidget* parent)
    : FormDialog(parent), form(std::make_unique<Ui::AnimationDialogBase>())
{
    form->setupUi(this);
    using Base = AnimationDialogBase;
    // The slots are virtual, so a pointer to the base's member still calls the subclass's
    // override. A subclass must not connect these widgets again, or its handler would run twice.
    const std::pair<QPushButton*, void (Base::*)()> buttons[] = {
        {form->animatePushButton, &Base::clickedAnimate},
        {form->stopPushButton, &Base::clickedStop},
        {form->resetPushButton, &Base::clickedReset},
        {form->browsePushButton, &Base::clickedBrowse},
    };
    for (const auto& [button, handler] : buttons)
    {
        connect(button, &QPushButton::clicked, this, handler);
    }
    const std::pair<QLineEdit*, void (Base::*)()> edits[] = {
        {form->degreesLineEdit, &Base::handleDegreesChanged},
        {form->startPositionLineEdit, &Base::handleStartPositionChanged},
        {form->endPositionLineEdit, &Base::handleEndPositionChanged},
        {form->durationLineEdit, &Base::handleDurationChanged},
        {form->widthLineEdit, &Base::handleWidthChanged},
        {form->heightLineEdit, &Base::handleHeightChanged},
        {form->baseFileNameLineEdit, &Base::handleBaseFileNameChanged},
        {form->directoryLineEdit, &Base::handleDirectoryChanged},
    };
    for (const auto& [edit, handler] : edits)
    {
        // returnPressed comes when the user confirms the field, not when code calls setText, so a
        // handler can rewrite its own field without being called again.
        connect(edit, &QLineEdit::returnPressed, this, handler);
    }
    // activated reports a choice made by the user; toggled also reports a change made by
    // setChecked.
    connect(form->fpsComboBox, &QComboBox::activated, this, &Base::handleFPSChanged);
    connect(form->storeAnimationCheckBox, &QCheckBox::toggled, this,
            &Base::handleStoreAnimationChanged);
}

// Defined here because unique_ptr needs the complete form class to delete it, and the header only
// declares that class.
AnimationDialogBase::~AnimationDialogBase() = default;

void AnimationDialogBase::clickedAnimate()
{
    warnNotImplemented(formClass, "clickedAnimate");
}

void AnimationDialogBase::clickedStop()
{
    warnNotImplemented(formClass, "clickedStop");
}

void AnimationDialogBase::clickedReset()
{
    warnNotImplemented(formClass, "clickedReset");
}

void AnimationDialogBase::clickedBrowse()
{
    warnNotImplemented(formClass, "clickedBrowse");
}

void AnimationDialogBase::handleDegreesChanged()
{
    warnNotImplemented(formClass, "handleDegreesChanged");
}

void AnimationDialogBase::handleStartPositionChanged()
{
    warnNotImplemented(formClass, "handleStartPositionChanged");
}

void AnimationDialogBase::handleEndPositionChanged()
{
    warnNotImplemented(formClass, "handleEndPositionChanged");
}

void AnimationDialogBase::handleDurationChanged()
{
    warnNotImplemented(formClass, "handleDurationChanged");
}

void AnimationDialogBase::handleFPSChanged(int)
{
    warnNotImplemented(formClass, "handleFPSChanged");
}

void AnimationDialogBase::handleWidthChanged()
{
    warnNotImplemented(formClass, "handleWidthChanged");
}

void AnimationDialogBase::handleHeightChanged()
{
    warnNotImplemented(formClass, "handleHeightChanged");
}

void AnimationDialogBase::handleBaseFileNameChanged()
{
    warnNotImplemented(formClass, "handleBaseFileNameChanged");
}

void AnimationDialogBase::handleDirectoryChanged()
{
    warnNotImplemented(formClass, "handleDirectoryChanged");
}

void AnimationDialogBase::handleStoreAnimationChanged(bool)
{
    warnNotImplemented(formClass, "handleStoreAnimationChanged");
}

// The constructor connects neither this slot nor handleViewPortSizeChanged; a subclass decides
// when it listens.
void AnimationDialogBase::handleSceneMoved(const float*)
{
    warnNotImplemented(formClass, "handleSceneMoved");
}

void AnimationDialogBase::handleViewPortSizeChanged(const QSize)
{
    warnNotImplemented(formClass, "handleViewPortSizeChanged");
}
