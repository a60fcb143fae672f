#pragma once

class TGlobalCEFApp;

// The measuring process (`quillmar-engine`): the one process of the program
// that loads the browser engine.
//
//   quillmar-engine --measure URL --storage FOLDER
//
// loads URL in a hidden page and answers the program's requests on standard
// input ("read": the page's markup as it stands; "close": the page goes and
// the process ends, as it does when standard input ends). Standard output
// carries only the answers: "failure" (how the latest load failed, empty
// when a new load starts), "html" (the markup) and "problem" (the engine
// cannot be used: the text of the error box). Started by the engine with its
// sub-process switch first, it does the engine's work instead.
namespace EngineProcess {

// What only a process that links the engine can give the engine object: the
// body of the engine's sub-processes and the engine library's version.
void Install(TGlobalCEFApp &app);

int Run(int argc, char **argv);

} // namespace EngineProcess
