#pragma once

#include <QDialog>

class QSpinBox;

// Lets the user choose how densely meshes are sampled into surfels.
class ScanOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ScanOptionsDialog(QWidget* parent);

    QSpinBox* getMeshSurfelsBox() const { return meshSurfels; }

public slots:
    // Keeps the chosen density.
    void accept() override;

private:
    QSpinBox* meshSurfels;
};
