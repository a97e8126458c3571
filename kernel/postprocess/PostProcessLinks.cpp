/*
 * Keeps one processor per field role in an array without null slots: the constructor fills it with
 * one shared do-nothing object, and Register puts that object back when handed null.
 */
#include "kernel/postprocess/PostProcessLinks.h"

#include <utility>

namespace libRURuzuKernal {

namespace {

std::shared_ptr<CFieldProcessor> DefaultProcessor() {
    static const auto unchanged = std::make_shared<CFieldProcessor>();
    return unchanged;
}

bool IsRole(FieldRole role) { return role > FieldRole::kNone && role < FieldRole::kCount; }

}  // namespace

CFieldProcessorSet::CFieldProcessorSet() { m_slots.fill(DefaultProcessor()); }

void CFieldProcessorSet::Register(FieldRole role, std::shared_ptr<CFieldProcessor> processor) {
    if (!IsRole(role)) return;
    m_slots[static_cast<size_t>(role)] = processor ? std::move(processor) : DefaultProcessor();
}

CFieldProcessor& CFieldProcessorSet::Get(FieldRole role) const {
    // Roles outside the valid range get the do-nothing object, so callers need no check.
    return IsRole(role) ? *m_slots[static_cast<size_t>(role)] : *DefaultProcessor();
}

}  // namespace libRURuzuKernal
