#pragma once

#include <QDialog>

#include "ui_PNXCustomizeDialog.h"

// The pnx format's options: whether the fitting constraints are stored, and how normals are
// compressed (0 none, 2 cube map of 16 bits, 3 of 32 bits).
class PNXCustomizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PNXCustomizeDialog(QWidget* parent);

    void setStoreMarkers(bool on);
    bool isStoreMarkers() const;
    // Any other value stands for 3.
    void setNormalCompression(int compression);
    int getNormalCompression() const;

private:
    Ui::PNXCustomizeDialog form;
};
