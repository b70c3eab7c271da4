#pragma once

#include <QDialog>

class QSpinBox;

// Lets the user choose how densely meshes are sampled into surfels.
class ScanOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    // With a file name, the dialog says that this file is the mesh about to be sampled.
    explicit ScanOptionsDialog(QWidget* parent, const QString& meshName = QString());

    QSpinBox* getMeshSurfelsBox() const { return meshSurfels; }

public slots:
    // Keeps the chosen density.
    void accept() override;

private:
    QSpinBox* meshSurfels;
};
