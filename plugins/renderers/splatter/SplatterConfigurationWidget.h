#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;

namespace Ui
{
class SplatterConfigurationWidget;
}

// The renderer's page in the settings dialog: the cutoff radius and two check boxes.
class SplatterConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SplatterConfigurationWidget(QWidget* parent = nullptr);
    ~SplatterConfigurationWidget() override;

    QLineEdit* getCutOffRadiusLineEdit() const;
    QCheckBox* getTwoSidedNormalsCheckBox() const;
    QCheckBox* getShadowsCheckBox() const;

private:
    std::unique_ptr<Ui::SplatterConfigurationWidget> form;
};
