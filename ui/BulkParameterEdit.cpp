/*
 * Counts the live scopes, so nested ones keep isRunning true until the last ends.
 */
#include "ui/BulkParameterEdit.h"

namespace veskand::ui
{
namespace
{
int depth = 0;
} // namespace

BulkParameterEdit::BulkParameterEdit() noexcept { ++depth; }
BulkParameterEdit::~BulkParameterEdit() { --depth; }
bool BulkParameterEdit::isRunning() noexcept { return depth > 0; }
} // namespace veskand::ui
