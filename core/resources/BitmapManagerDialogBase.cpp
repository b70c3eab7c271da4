/*
 * Builds the dialog from its generated form and ties the widgets' signals to virtual handlers. The
 * handlers here just call warnNotImplemented() with the form and method name; a subclass overrides
 * those it needs, and the connections then reach its versions. Signals are connected after
 * setupUi(), so values set while the form is built call no handler. The handlers that take an
 * image, a brush or a colour are not connected to a widget here; a subclass has to connect them to
 * their sources.
 */
#include "BitmapManagerDialogBase.h"

#include <QPushButton>

#include "FormWarning.h"
#include "ui_BitmapManagerDialogBase.h"

namespace
{

const char* const formClass = "BitmapManagerDialogBase";

} // namespace

BitmapManagerDialogBase::BitmapManagerDialogBase(QWidget* parent)
    : QDialog(parent), form(std::make_unique<Ui::BitmapManagerDialogBase>())
{
    // Creates the child widgets, so it has to come before findChildren() and the connections.
    form->setupUi(this);
    // Return in a spin box must not press whichever button comes first.
    for (QPushButton* button : findChildren<QPushButton*>())
    {
        button->setAutoDefault(false);
    }

    using Base = BitmapManagerDialogBase;
    // activated also reports a user picking the row that is already current, and
    // currentIndexChanged also reports changes made by code. Picking another row fires both, so
    // the handler must bear being called twice.
    connect(form->propertyComboBox, &QComboBox::activated, this,
            &Base::handlePropertySelectionChanged);
    connect(form->propertyComboBox, &QComboBox::currentIndexChanged, this,
            &Base::handlePropertySelectionChanged);
    connect(form->brushWidthSpinBox, &QSpinBox::valueChanged, this, &Base::handleSizeChanged);
    connect(form->brushHeightSpinBox, &QSpinBox::valueChanged, this, &Base::handleSizeChanged);
    // Clicked, not released: a press that is dragged off the button changes nothing.
    const std::pair<QPushButton*, void (Base::*)()> buttons[] = {
        {form->propertyClearPushButton, &Base::handleClearPropertyBitmap},
        {form->alphaClearPushButton, &Base::handleClearAlphaMask},
        {form->getAlphaFromPropertyPushButton, &Base::handleGetAlphaFromProperty},
        {form->propertyConstPushButton, &Base::handleConstProperty},
        {form->propertyColorChooserPushButton, &Base::handleColorChooserProperty},
        {form->alphaShapePushButton, &Base::handleShapeAlpha},
        {form->clearPushButton, &Base::handleClearAll},
        {form->applySizePushButton, &Base::handleApplySizeFromCurrentBitmap},
        {form->updateBrushPushButton, &Base::handleUpdateBrush},
        {form->newBrushPushButton, &Base::handleCreateNewBrush},
    };
    // The pointers name base class methods, but calls through them are virtual: a click on
    // clearPushButton runs the subclass's handleClearAll() if it has one.
    for (const auto& [button, handler] : buttons)
    {
        connect(button, &QPushButton::clicked, this, handler);
    }
}

// Defined here because the header only declares the form's class, and unique_ptr needs the full
// type to delete it.
BitmapManagerDialogBase::~BitmapManagerDialogBase() = default;

// Also runs when code changes the row, so a subclass that fills the combo box must have its data
// ready by then.
void BitmapManagerDialogBase::handlePropertySelectionChanged()
{
    warnNotImplemented(formClass, "handlePropertySelectionChanged");
}

void BitmapManagerDialogBase::handlePropertyBitmapChanged(const QImage*)
{
    warnNotImplemented(formClass, "handlePropertyBitmapChanged");
}

void BitmapManagerDialogBase::handleAlphaBitmapChanged(const QImage*)
{
    warnNotImplemented(formClass, "handleAlphaBitmapChanged");
}

void BitmapManagerDialogBase::handleClearPropertyBitmap()
{
    warnNotImplemented(formClass, "handleClearPropertyBitmap");
}

void BitmapManagerDialogBase::handleClearAlphaMask()
{
    warnNotImplemented(formClass, "handleClearAlphaMask");
}

void BitmapManagerDialogBase::handleGetAlphaFromProperty()
{
    warnNotImplemented(formClass, "handleGetAlphaFromProperty");
}

void BitmapManagerDialogBase::handleConstProperty()
{
    warnNotImplemented(formClass, "handleConstProperty");
}

void BitmapManagerDialogBase::handleColorChooserProperty()
{
    warnNotImplemented(formClass, "handleColorChooserProperty");
}

void BitmapManagerDialogBase::handleShapeAlpha()
{
    warnNotImplemented(formClass, "handleShapeAlpha");
}

void BitmapManagerDialogBase::handleShapeProperty()
{
    warnNotImplemented(formClass, "handleShapeProperty");
}

void BitmapManagerDialogBase::handleClearAll()
{
    warnNotImplemented(formClass, "handleClearAll");
}

void BitmapManagerDialogBase::handleApplySizeFromCurrentBitmap()
{
    warnNotImplemented(formClass, "handleApplySizeFromCurrentBitmap");
}

void BitmapManagerDialogBase::handleSizeChanged()
{
    warnNotImplemented(formClass, "handleSizeChanged");
}

void BitmapManagerDialogBase::handleUpdateBrush()
{
    warnNotImplemented(formClass, "handleUpdateBrush");
}

void BitmapManagerDialogBase::handleCreateNewBrush()
{
    warnNotImplemented(formClass, "handleCreateNewBrush");
}

void BitmapManagerDialogBase::handleSelectedBrushChanged(const Brush*)
{
    warnNotImplemented(formClass, "handleSelectedBrushChanged");
}

void BitmapManagerDialogBase::handleFGColorChanged(QRgb)
{
    warnNotImplemented(formClass, "handleFGColorChanged");
}
