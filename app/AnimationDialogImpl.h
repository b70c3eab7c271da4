#pragma once

#include <QTimer>
#include <memory>

#include "AnimationDialogBase.h"
#include "Vector3D.h"

class FrameWriter;

// Turns the scene step by step about an axis while moving it along the viewing axis, and stores
// every frame of the main renderer as a numbered image when asked. One frame is drawn per pass
// of the event loop, so the program stays responsive and "Stop!" works at any frame, while the
// scene and the renderers are only ever used from the user interface's thread. The frames are
// written on a thread of their own, in order; a frame that cannot be written stops the
// animation and says why.
class AnimationDialogImpl : public AnimationDialogBase
{
    Q_OBJECT

public:
    explicit AnimationDialogImpl(QWidget* parent = nullptr);
    // Waits for the frames still to be written.
    ~AnimationDialogImpl() override;

    bool isRunning() const { return state != State::Idle; }
    // The name of frame k of an animation stored with the current settings.
    QString getFrameFileName(int k) const;
    // The directory the frames are stored in.
    QString getDirectory() const { return directory; }
    void setDirectory(const QString& path);

public slots:
    void clickedAnimate() override;
    void clickedStop() override;
    void clickedReset() override;
    void clickedBrowse() override;
    void handleDegreesChanged() override;
    void handleStartPositionChanged() override;
    void handleEndPositionChanged() override;
    void handleDurationChanged() override;
    void handleFPSChanged(int index) override;
    void handleWidthChanged() override;
    void handleHeightChanged() override;
    void handleBaseFileNameChanged() override;
    void handleDirectoryChanged() override;
    void handleStoreAnimationChanged(bool on) override;
    void handleSceneMoved(const float* matrix) override;
    void handleViewPortSizeChanged(const QSize size) override;

signals:
    // The animation ended: all its frames drawn and written, stopped, or failed.
    void animationFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class State
    {
        Idle,
        // Drawing frames.
        Animating,
        // No more frames are drawn; the writer still has some to write.
        Finishing
    };

    void editFloat(QLineEdit* edit, float* value);
    bool editSize(QLineEdit* edit, int* value);
    void refreshFields();
    void refreshLabels();
    void setInputsEnabled(bool enabled);
    void connectScene(bool on);

    void drawNextFrame();
    void presentFrame();
    // Ends the animation once the writer is done.
    void finish();
    void handleFrameWritten(int frame);
    void handleFrameFailed(int frame, const QString& fileName, const QString& reason);

    float degrees = 360.0f;
    float startPosition = 0.0f;
    float endPosition = 0.0f;
    float duration = 5.0f;
    float framesPerSecond = 30.0f;
    int width = 0;
    int height = 0;
    QString baseFileName = QStringLiteral("anim");
    QString directory;
    bool storeAnimation = false;

    State state = State::Idle;
    bool running = false;
    // The animation under way.
    int frames = 0;
    int frame = 0;
    float angleStep = 0.0f;
    float zStep = 0.0f;
    Vector3D axis;
    bool updateDisplay = true;
    bool storing = false;
    QString format;
    QString failure;
    QTimer frameTimer;
    std::unique_ptr<FrameWriter> writer;
};
