#pragma once

#include <vector>

#include "SurfelPropertiesDialogBase.h"
#include "model/SurfelInterface.h"

class QCheckBox;

// Shows which attributes the scene's surfel class carries and converts every object to the
// cheapest class that carries the ticked ones. The conversion is one step of the edit history;
// one that drops values asks first and names them.
class SurfelPropertiesDialogImpl : public SurfelPropertiesDialogBase
{
    Q_OBJECT

public:
    explicit SurfelPropertiesDialogImpl(QWidget* parent = nullptr);

    SurfelInterface::PropertyDescriptor getDisplayedDescriptor() const { return descriptor; }

public slots:
    void clickedApply() override;
    void clickedHelp() override;
    void handleObjectModified() override;
    void handleObjectAdded() override;

private:
    struct Box
    {
        QCheckBox* box;
        SurfelInterface::Property property;
    };
    std::vector<Box> boxes() const;
    void refresh();
    void refreshIfChanged();
    // Asks whether the values of these properties may go; true when they may.
    bool mayDrop(SurfelInterface::PropertyDescriptor dropped);

    SurfelInterface::PropertyDescriptor descriptor = 0;
};
