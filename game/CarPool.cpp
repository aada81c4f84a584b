#include "game/CarPool.h"

CarPool carPool;

void CarPool::FreeAll()
{
    for (int i = 0; i < kCarPoolSize; i++) {
        cars[i].id = -1;
        cars[i].nextFree = i + 1 < kCarPoolSize ? i + 1 : -1;
    }
    freeCarHead = 0;
}
