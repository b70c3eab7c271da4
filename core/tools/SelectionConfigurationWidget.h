#pragma once

#include <QWidget>
#include <memory>

#include "tessalycore_export.h"

class QRadioButton;
namespace Ui
{
class SelectionConfigurationWidget;
}

// The selection tool's settings: which of the three selections is active.
class TESSALYCORE_EXPORT SelectionConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SelectionConfigurationWidget(QWidget* parent = nullptr);
    ~SelectionConfigurationWidget() override;

    // The radio button of selection index (0, 1, 2).
    QRadioButton* getRadioButton(int index) const;

private:
    std::unique_ptr<Ui::SelectionConfigurationWidget> ui;
};
