#pragma once

#include <QWidget>
#include <memory>

#include "tessalycore_export.h"

class QCheckBox;

namespace Ui
{
class NavigationConfigurationWidget;
}

// The navigation tool's settings: whether drags use the preview renderer, and whether an
// object is moved along its own axes or along the screen's.
class TESSALYCORE_EXPORT NavigationConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NavigationConfigurationWidget(QWidget* parent = nullptr);
    ~NavigationConfigurationWidget() override;

    QCheckBox* getPreviewRendererCheckBox() const;
    QCheckBox* getObjectCoordinateSystemCheckBox() const;

private:
    std::unique_ptr<Ui::NavigationConfigurationWidget> form;
};
