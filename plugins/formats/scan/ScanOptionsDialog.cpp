/*
 * Lets the user choose how many surfels a mesh is sampled into. The dialog starts from the value
 * in ScanOptions and writes it back only on OK, so Cancel leaves the setting as it was. An empty
 * meshName leaves out the line about the mesh.
 */
#include "ScanOptionsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include "ScanOptions.h"

ScanOptionsDialog::ScanOptionsDialog(QWidget* parent, const QString& meshName) : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanOptionsDialog"));
    setWindowTitle(tr("Scans and Meshes"));
    meshSurfels = new QSpinBox(this);
    meshSurfels->setObjectName(QStringLiteral("meshSurfels"));
    // The range has to come before the value: a new spin box ends at 99 and would cut the count
    // down to that.
    meshSurfels->setRange(ScanOptions::smallestMeshSurfels, ScanOptions::largestMeshSurfels);
    meshSurfels->setSingleStep(50000);
    meshSurfels->setGroupSeparatorShown(true);
    meshSurfels->setValue(ScanOptions::getMeshSurfels());
    meshSurfels->setToolTip(tr("Meshes are sampled evenly into this many surfels when they are "
                               "opened; %L1 give a closed picture at 800 x 800 pixels.")
                                .arg(ScanOptions::defaultMeshSurfels));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ScanOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScanOptionsDialog::reject);
    auto* layout = new QFormLayout(this);
    if (!meshName.isEmpty())
    {
        auto* about =
            new QLabel(tr("%1 is a mesh: it is sampled evenly into surfels.").arg(meshName), this);
        about->setObjectName(QStringLiteral("meshName"));
        // A file name may hold characters that look like markup; plain text shows them as they
        // are.
        about->setTextFormat(Qt::PlainText);
        layout->addRow(about);
    }
    layout->addRow(tr("Surfels per mesh:"), meshSurfels);
    layout->addRow(buttons);
}

void ScanOptionsDialog::accept()
{
    // Stored before the dialog closes, so the new count is in place when the caller sees it
    // accepted.
    ScanOptions::setMeshSurfels(meshSurfels->value());
    QDialog::accept();
}
