#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace Ui
{
class SplatterConfigurationWidget;
}

// The renderer's page in the settings dialog: the cutoff radius, two check boxes and the number
// of threads that draw.
class SplatterConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SplatterConfigurationWidget(QWidget* parent = nullptr);
    ~SplatterConfigurationWidget() override;

    QLineEdit* getCutOffRadiusLineEdit() const;
    QCheckBox* getTwoSidedNormalsCheckBox() const;
    QCheckBox* getShadowsCheckBox() const;
    QSpinBox* getThreadsSpinBox() const;

private:
    std::unique_ptr<Ui::SplatterConfigurationWidget> form;
};
