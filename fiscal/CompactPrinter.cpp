/*
 * Keep one process-wide factory in a function-local static; with none registered, or an empty one,
 * creation yields null.
 */
#include "fiscal/CompactPrinter.h"

namespace fiscal {

namespace {
CompactPrinterFactory& factory()
{
    static CompactPrinterFactory instance;
    return instance;
}
} // namespace

void SetCompactPrinterFactory(CompactPrinterFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<CompactPrinter> CreateCompactPrinter()
{
    return factory() ? factory()() : nullptr;
}

} // namespace fiscal
