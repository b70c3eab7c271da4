#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;

namespace Ui
{
class LightConfigurationWidget;
}

// The light tool's settings: whether a drag renders with the preview renderer.
class LightConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LightConfigurationWidget(QWidget* parent = nullptr);
    ~LightConfigurationWidget() override;

    QCheckBox* getPreviewRendererCheckBox() const;

private:
    std::unique_ptr<Ui::LightConfigurationWidget> form;
};
