/*
 * Counts open scopes in a plain global; going from depth 0 to 1 takes a new operation number,
 * which nested scopes share.
 */
#include "processor/BulkParameterEdit.h"

namespace veskand
{
namespace
{
int depth = 0;
unsigned int operation = 0;
} // namespace

BulkParameterEdit::BulkParameterEdit() noexcept
{
    if (depth++ == 0)
        ++operation;
}
BulkParameterEdit::~BulkParameterEdit() { --depth; }
bool BulkParameterEdit::isRunning() noexcept { return depth > 0; }
unsigned int BulkParameterEdit::currentOperation() noexcept { return operation; }
} // namespace veskand
