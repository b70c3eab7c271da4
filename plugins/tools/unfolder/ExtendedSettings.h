/*
 * Declares a fixed-size panel that exposes its input fields as line edits and hides the generated
 * form behind a pointer.
 */
#pragma once

#include <QWidget>
#include <memory>

class QLineEdit;
namespace Ui
{
// Declared only, so that users of the panel do not need the generated header.
class ExtendedSettings;
}

// The advanced settings of the parameterization, shown below its dialog on demand.
class ExtendedSettings : public QWidget
{
    Q_OBJECT

public:
    static constexpr int formWidth = 290;
    static constexpr int formHeight = 180;

    explicit ExtendedSettings(QWidget* parent = nullptr);
    ~ExtendedSettings() override;

    QLineEdit* getClusterSizeLineEdit() const;
    QLineEdit* getNumberOfLevelsLineEdit() const;
    QLineEdit* getPrecisionLineEdit() const;
    QLineEdit* getCoverageThresholdLineEdit() const;

private:
    std::unique_ptr<Ui::ExtendedSettings> form;
};
