#pragma once

#include <QWidget>
#include <memory>

namespace Ui
{
class ParameterizationConfigurationWidget;
}

// The parameterization tool's page in the tool settings: everything it needs is in its dialog.
class ParameterizationConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ParameterizationConfigurationWidget(QWidget* parent = nullptr);
    ~ParameterizationConfigurationWidget() override;

private:
    std::unique_ptr<Ui::ParameterizationConfigurationWidget> form;
};
