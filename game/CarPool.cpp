/*
 * Hands out cars from one fixed array and takes them back. Free cars form a singly linked list and
 * a level's cars a doubly linked one, both by index with -1 as the end. Take leaves a car in no
 * level until LinkAtHead runs.
 */
#include "game/CarPool.h"

#include <cassert>

CarPool carPool;

void CarPool::FreeAll()
{
    for (int i = 0; i < kCarPoolSize; i++) {
        cars[i].id = -1;
        cars[i].nextFree = i + 1 < kCarPoolSize ? i + 1 : -1;
    }
    freeCarHead = 0;
}

int CarPool::Take()
{
    int car = freeCarHead;
    if (car == -1)
        return -1;
    freeCarHead = cars[car].nextFree;
    cars[car].nextFree = -1;
    return car;
}

void CarPool::Free(int car)
{
    assert(car >= 0 && car < kCarPoolSize && "freeing a car outside the pool");
    if (car < 0 || car >= kCarPoolSize)
        return;
    cars[car].id = -1;
    cars[car].nextFree = freeCarHead;
    freeCarHead = car;
}

void CarPool::LinkAtHead(int& head, int car)
{
    Car& c = cars[car];
    c.prev = -1;
    c.next = head;
    if (head != -1)
        cars[head].prev = car;
    // Set last, because the old head's prev is reached through it.
    head = car;
}

void CarPool::Unlink(int& head, int car)
{
    Car& c = cars[car];
    // No predecessor means the car is the head, so the caller's own head index must move on.
    if (c.prev != -1)
        cars[c.prev].next = c.next;
    else
        head = c.next;
    if (c.next != -1)
        cars[c.next].prev = c.prev;
    c.next = -1;
    c.prev = -1;
}

void CarPool::Release(int& head, int car)
{
    Unlink(head, car);
    Free(car);
}
