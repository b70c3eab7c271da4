#pragma once

#include <QString>

#include "newBrushDialog.h"
#include "tessalycore_export.h"

// Asks for the name of a new brush. A name that cannot name the brush's file (empty, only
// blanks, or with a path separator) cannot be accepted.
class TESSALYCORE_EXPORT NewBrushDialogImpl : public newBrushDialog
{
    Q_OBJECT

public:
    explicit NewBrushDialogImpl(QWidget* parent = nullptr);

    // The entered name without leading and trailing blanks.
    QString getBrushName() const;
    bool isCopyBitmapsChecked() const;

    static bool isAcceptableName(const QString& name);

public slots:
    void accept() override;

private:
    void handleNameChanged();
};
