// Recycled variable edits of solver moves.
#include "constraints/ConsRuleEdit.h"

DynList<ConsRuleEdit>& ConsRuleEdit::freeEdits()
{
    // Never destroyed; the module's exit hook frees what it holds.
    static auto* list = new DynList<ConsRuleEdit>(false, false);
    return *list;
}

ConsRuleEdit* ConsRuleEdit::alloc()
{
    DynList<ConsRuleEdit>& pool = freeEdits();
    if (pool.count) {
        ConsRuleEdit* edit = pool.takeAt(pool.count - 1);
        *edit = ConsRuleEdit();
        return edit;
    }
    return new ConsRuleEdit;
}

void DynListDeleter<ConsRuleEdit>::destroy(ConsRuleEdit* edit)
{
    ConsRuleEdit::freeEdits().append(edit);
}
