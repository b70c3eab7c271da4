#pragma once

class BatchSession;
struct BatchRequest;

// --convert IN OUT: reads IN with the format that recognises it and writes OUT with the format of
// OUT's suffix, through that format's safe save, so that a failed write leaves an existing OUT
// as it was. Any format plug-in of the program's folder takes part, new ones included.
namespace BatchConvert
{

// Exit status: 0, 1 when IN cannot be read or OUT cannot be written (also when OUT's format
// holds one object, IN has several and --active-only was not given), 2 when no format writes
// OUT's suffix.
int run(BatchSession& session, const BatchRequest& request);

} // namespace BatchConvert
