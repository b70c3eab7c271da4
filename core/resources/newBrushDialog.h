#pragma once

#include <QDialog>
#include <memory>

#include "tessalycore_export.h"

namespace Ui
{
class newBrushDialog;
}

// The form that asks for a new brush's name and whether it starts as a copy of the selected
// brush.
class TESSALYCORE_EXPORT newBrushDialog : public QDialog
{
    Q_OBJECT

public:
    explicit newBrushDialog(QWidget* parent = nullptr);
    ~newBrushDialog() override;

protected:
    std::unique_ptr<Ui::newBrushDialog> form;
};
