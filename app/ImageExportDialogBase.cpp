/*
 * Builds the form and wires it once, in the constructor. The quality widgets act on each other
 * directly, while the buttons, the format box and the name field call virtual slots, so a
 * subclass's override runs without a connection of its own. A slot left without an override logs a
 * warning and changes nothing.
 */
#include "ImageExportDialogBase.h"

#include "ui_ImageExportDialogBase.h"

namespace
{

const char* const formClass = "ImageExportDialogBase";

} // namespace

ImageExportDialogBase::ImageExportDialogBase(QWidget* parent)
    : FormDialog(parent), form(std::make_unique<Ui::ImageExportDialogBase>())
{
    form->setupUi(this);
    using Base = ImageExportDialogBase;
    // setNum also takes a double, so the overload must be named.
    connect(form->qualitySlider, &QSlider::valueChanged, form->currentQualityTextLabel,
            qOverload<int>(&QLabel::setNum));
    // The checked state is passed on as it is: checking the box disables the slider, unchecking
    // enables it.
    connect(form->defaultQualityCheckBox, &QCheckBox::toggled, form->qualitySlider,
            &QWidget::setDisabled);
    connect(form->defaultQualityCheckBox, &QCheckBox::toggled, form->currentQualityTextLabel,
            &QWidget::setDisabled);
    connect(form->buttonApply, &QPushButton::clicked, this, &Base::clickedApply);
    connect(form->buttonOk, &QPushButton::clicked, this, &Base::clickedOkay);
    connect(form->buttonHelp, &QPushButton::clicked, this, &Base::clickedHelp);
    connect(form->buttonCancel, &QPushButton::clicked, this, &Base::reject);
    connect(form->browsePushButton, &QPushButton::clicked, this, &Base::clickedBrowseButton);
    // textActivated reports only the user's choice; setting the index from code calls no handler.
    connect(form->fileFormatComboBox, &QComboBox::textActivated, this,
            &Base::handleFileFormatChanged);
    connect(form->fileNameLineEdit, &QLineEdit::returnPressed, this, &Base::handleFileNameChanged);
}

// Defined here because unique_ptr needs the complete form class to delete it.
ImageExportDialogBase::~ImageExportDialogBase() = default;

void ImageExportDialogBase::clickedApply()
{
    warnNotImplemented(formClass, "clickedApply");
}

void ImageExportDialogBase::clickedOkay()
{
    warnNotImplemented(formClass, "clickedOkay");
}

void ImageExportDialogBase::clickedHelp()
{
    warnNotImplemented(formClass, "clickedHelp");
}

void ImageExportDialogBase::clickedBrowseButton()
{
    warnNotImplemented(formClass, "clickedBrowseButton");
}

void ImageExportDialogBase::handleFileFormatChanged(const QString&)
{
    warnNotImplemented(formClass, "handleFileFormatChanged");
}

void ImageExportDialogBase::handleFileNameChanged()
{
    warnNotImplemented(formClass, "handleFileNameChanged");
}
