#pragma once

class BatchSession;
struct BatchRequest;

// --render FILE -o PICTURE: draws the file with the main renderer, as the window draws it at the
// same size and with the same camera, and writes the picture in the format of its suffix.
namespace BatchRender
{

// Exit status: 0, 1 when the file cannot be read, no renderer is found or the picture cannot be
// written, 2 when no image format writes the picture's suffix.
int run(BatchSession& session, const BatchRequest& request);

// Turns the camera about the centre of the objects: azimuth degrees about the view's vertical
// axis (positive turns their front to the right, as the Right key does), then elevation degrees
// about its horizontal axis (positive tilts their top towards the viewer, as the Down key does).
void turnView(float azimuth, float elevation);

} // namespace BatchRender
