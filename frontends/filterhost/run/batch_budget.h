// The memory a batch's pictures may hold at once, and what each one costs: a picture
// is read only when its cost fits beside what the pictures before it still hold, so
// that a folder of large pictures is read ahead no further than memory allows.
#ifndef FILTERHOST_BATCH_BUDGET_H
#define FILTERHOST_BATCH_BUDGET_H

#include <stddef.h>
#include <stdint.h>

// A cost that cannot be told before the picture is read: such a picture is read alone.
constexpr uint64_t kUnknownCost = UINT64_MAX;

struct BatchBudget {
    uint64_t limit = 0;
    uint64_t held = 0;  // by the pictures between their read and their write's end
    int pictures = 0;   // that many pictures hold some of it
    uint64_t mostHeld = 0;
    int mostPictures = 0;
};

// Whether a picture of this cost may take its memory now: it fits beside what is held,
// or nothing is held (a picture larger than the whole budget still goes, alone).
bool BudgetAllows(const BatchBudget& budget, uint64_t cost);

// The picture takes cost bytes (the whole limit for an unknown cost); returns what it took.
uint64_t TakeFromBudget(BatchBudget* budget, uint64_t cost);

// A picture that held from bytes holds to bytes now.
void ChangeHeld(BatchBudget* budget, uint64_t from, uint64_t to);
// The picture is done and gives back the bytes it held.
void EndPicture(BatchBudget* budget, uint64_t held);

// What a picture holds between the start of its read and the end of its write, at
// most: the file's bytes while it is decoded, the picture as read and the plug-in's
// result (made beside it), the pass's working memory while the plug-in runs, then the
// encoder's output while it is written. pictureBytes is the decoded picture's size.
uint64_t PictureCost(uint64_t fileBytes, uint64_t pictureBytes);

// The part of the memory left to the process that the batch's pictures may hold; the
// rest stays for the plug-in's own storage and for an address space in pieces.
uint64_t BatchMemoryLimit(uint64_t memoryLeft);

#endif
