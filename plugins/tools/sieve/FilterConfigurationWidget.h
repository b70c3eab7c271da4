#pragma once

#include <QSize>
#include <QWidget>
#include <memory>

class QSpinBox;

namespace Ui
{
class FilterConfigurationWidget;
}

// The filter tool's settings: the resolution of the image buffer the patch is filtered in.
class FilterConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FilterConfigurationWidget(QWidget* parent = nullptr);
    ~FilterConfigurationWidget() override;

    QSpinBox* getResolutionXSpinBox() const;
    QSpinBox* getResolutionYSpinBox() const;
    // The two spin box values.
    QSize getBufferSize() const;

private:
    std::unique_ptr<Ui::FilterConfigurationWidget> form;
};
