/*
 * Builds the dialog from its generated form and routes its controls to virtual handlers. The
 * constructor makes all connections once; each handler here only reports its own name as not
 * implemented, so a subclass gives a control its function by overriding the handler and needs no
 * connection of its own.
 */
#include "ParameterizationDialogBase.h"

#include "resources/FormWarning.h"
#include "ui_ParameterizationDialogBase.h"

namespace
{

const char* const formClass = "ParameterizationDialogBase";

} // namespace

ParameterizationDialogBase::ParameterizationDialogBase(QWidget* parent)
    : QDialog(parent), form(std::make_unique<Ui::ParameterizationDialogBase>())
{
    form->setupUi(this);
    // Comes after setupUi(), so that this size holds over the one the form sets.
    setFixedSize(formWidth, formHeight);
    // Return in a settings field runs the parameterization, the dialog's default button, and
    // nothing else.
    for (QPushButton* button :
         {form->removeSelected3DButton, form->removeAll3DButton, form->removeSelected2DButton,
          form->removeAll2DButton, form->buttonHelp, form->extensionButton,
          form->markPropertyBitmapButton})
    {
        button->setAutoDefault(false);
    }

    using Base = ParameterizationDialogBase;
    // Pointers to virtual members are resolved at the call, so a click reaches the subclass's
    // override although the connection is made in the base constructor.
    const std::pair<QPushButton*, void (Base::*)()> buttons[] = {
        {form->removeSelected3DButton, &Base::handleRemoveSelected3D},
        {form->removeAll3DButton, &Base::handleRemoveAll3D},
        {form->removeSelected2DButton, &Base::handleRemoveSelected2D},
        {form->removeAll2DButton, &Base::handleRemoveAll2D},
        {form->generateUVButton, &Base::handleUVGeneration},
        {form->markPropertyBitmapButton, &Base::handleMarkPropertyBitmap},
    };
    for (const auto& [button, handler] : buttons)
    {
        connect(button, &QPushButton::clicked, this, handler);
    }
    // textActivated is sent only when the user picks an entry, so filling or setting the box from
    // code does not call the handler.
    connect(form->propertyComboBox, &QComboBox::textActivated, this, &Base::handlePropertyChosen);
    connect(form->extensionButton, &QPushButton::toggled, this, &Base::handleExtensions);
    connect(form->showAlphaCheckBox, &QCheckBox::toggled, this, &Base::handleShowAlpha);
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
ParameterizationDialogBase::~ParameterizationDialogBase() = default;

void ParameterizationDialogBase::handleRemoveSelected3D()
{
    warnNotImplemented(formClass, "handleRemoveSelected3D");
}

void ParameterizationDialogBase::handleRemoveAll3D()
{
    warnNotImplemented(formClass, "handleRemoveAll3D");
}

void ParameterizationDialogBase::handleRemoveSelected2D()
{
    warnNotImplemented(formClass, "handleRemoveSelected2D");
}

void ParameterizationDialogBase::handleRemoveAll2D()
{
    warnNotImplemented(formClass, "handleRemoveAll2D");
}

void ParameterizationDialogBase::handleUVGeneration()
{
    warnNotImplemented(formClass, "handleUVGeneration");
}

void ParameterizationDialogBase::handlePropertyChosen(const QString&)
{
    warnNotImplemented(formClass, "handlePropertyChosen");
}

void ParameterizationDialogBase::handleMarkPropertyBitmap()
{
    warnNotImplemented(formClass, "handleMarkPropertyBitmap");
}

void ParameterizationDialogBase::handleExtensions(bool)
{
    warnNotImplemented(formClass, "handleExtensions");
}

void ParameterizationDialogBase::handleShowAlpha(bool)
{
    warnNotImplemented(formClass, "handleShowAlpha");
}
