#pragma once

#include <functional>

class QClipboard;

// The platform's clipboard service.
namespace ClipboardService {

// The system clipboard, or null when the platform offers none.
QClipboard *Get();

// Test seam: replaces the lookup (a provider returning null stands for a
// platform without clipboard); an empty function restores the platform's.
void SetProvider(std::function<QClipboard *()> provider);

} // namespace ClipboardService
