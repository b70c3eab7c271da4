#pragma once

#include <QDialog>
#include <memory>

#include "tessalycore_export.h"

namespace Ui
{
class SelectShapeDialogBase;
}

// The form of the shape dialog: three shapes, a scale and a size slider and a preview; every
// change of them reaches handleSliderValueChanged().
class TESSALYCORE_EXPORT SelectShapeDialogBase : public QDialog
{
    Q_OBJECT

public:
    explicit SelectShapeDialogBase(QWidget* parent = nullptr);
    ~SelectShapeDialogBase() override;

public slots:
    virtual void handleSliderValueChanged();

protected:
    std::unique_ptr<Ui::SelectShapeDialogBase> form;
};
