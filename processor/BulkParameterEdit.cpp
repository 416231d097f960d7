#include "processor/BulkParameterEdit.h"

namespace veskand
{
namespace
{
int depth = 0;
} // namespace

BulkParameterEdit::BulkParameterEdit() noexcept { ++depth; }
BulkParameterEdit::~BulkParameterEdit() { --depth; }
bool BulkParameterEdit::isRunning() noexcept { return depth > 0; }
} // namespace veskand
