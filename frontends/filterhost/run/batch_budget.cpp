#include "batch_budget.h"

namespace {

uint64_t Sum(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t Times(uint64_t a, uint64_t factor) {
    return factor != 0 && a > UINT64_MAX / factor ? UINT64_MAX : a * factor;
}

}  // namespace

bool BudgetAllows(const BatchBudget& budget, uint64_t cost) {
    if (budget.pictures == 0) return true;
    if (cost == kUnknownCost || budget.held > budget.limit) return false;
    return cost <= budget.limit - budget.held;
}

uint64_t TakeFromBudget(BatchBudget* budget, uint64_t cost) {
    const uint64_t taken = cost == kUnknownCost ? budget->limit : cost;
    budget->held = Sum(budget->held, taken);
    ++budget->pictures;
    if (budget->held > budget->mostHeld) budget->mostHeld = budget->held;
    if (budget->pictures > budget->mostPictures) budget->mostPictures = budget->pictures;
    return taken;
}

void ChangeHeld(BatchBudget* budget, uint64_t from, uint64_t to) {
    budget->held = budget->held > from ? budget->held - from : 0;
    budget->held = Sum(budget->held, to);
    if (budget->held > budget->mostHeld) budget->mostHeld = budget->held;
}

void EndPicture(BatchBudget* budget, uint64_t held) {
    ChangeHeld(budget, held, 0);
    if (budget->pictures > 0) --budget->pictures;
}

uint64_t PictureCost(uint64_t fileBytes, uint64_t pictureBytes) {
    // Reading: the file, the picture and its copy for the result; filtering: both and
    // the pass's storage (less than a picture); writing: both and the encoded bands.
    return Sum(fileBytes, Times(pictureBytes, 3));
}

uint64_t BatchMemoryLimit(uint64_t memoryLeft) { return memoryLeft / 2; }
