#pragma once

#include <QDialog>
#include <memory>

namespace Ui
{
class ParameterizationDialogBase;
}

// The form of the parameterization dialog: its controls, the connections of its buttons to the
// handlers, and handlers that only say they are missing until a subclass provides them.
class ParameterizationDialogBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int formWidth = 290;
    static constexpr int formHeight = 320;

    explicit ParameterizationDialogBase(QWidget* parent = nullptr);
    ~ParameterizationDialogBase() override;

public slots:
    virtual void handleRemoveSelected3D();
    virtual void handleRemoveAll3D();
    virtual void handleRemoveSelected2D();
    virtual void handleRemoveAll2D();
    virtual void handleUVGeneration();
    virtual void handlePropertyChosen(const QString& text);
    virtual void handleMarkPropertyBitmap();
    virtual void handleExtensions(bool show);
    virtual void handleShowAlpha(bool show);

protected:
    std::unique_ptr<Ui::ParameterizationDialogBase> form;
};
