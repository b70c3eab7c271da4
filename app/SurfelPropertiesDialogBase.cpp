/*
 * Builds the dialog's form, wires its Apply and Help buttons to virtual slots, and gives each slot
 * a body that only warns.
 */
#include "SurfelPropertiesDialogBase.h"

#include "ui_SurfelPropertiesDialogBase.h"

namespace
{

const char* const formClass = "SurfelPropertiesDialogBase";

} // namespace

SurfelPropertiesDialogBase::SurfelPropertiesDialogBase(QWidget* parent)
    : FormDialog(parent), form(std::make_unique<Ui::SurfelPropertiesDialogBase>())
{
    form->setupUi(this);
    // The slot is virtual, so a click reaches the subclass's override.
    connect(form->buttonApply, &QPushButton::clicked, this,
            &SurfelPropertiesDialogBase::clickedApply);
    connect(form->buttonHelp, &QPushButton::clicked, this,
            &SurfelPropertiesDialogBase::clickedHelp);
}

// Defined here, where the form's type is complete; unique_ptr could not delete it from the header.
SurfelPropertiesDialogBase::~SurfelPropertiesDialogBase() = default;

void SurfelPropertiesDialogBase::clickedApply()
{
    warnNotImplemented(formClass, "clickedApply");
}

void SurfelPropertiesDialogBase::clickedHelp()
{
    warnNotImplemented(formClass, "clickedHelp");
}

void SurfelPropertiesDialogBase::handleObjectModified()
{
    warnNotImplemented(formClass, "handleObjectModified");
}

void SurfelPropertiesDialogBase::handleObjectAdded()
{
    warnNotImplemented(formClass, "handleObjectAdded");
}
