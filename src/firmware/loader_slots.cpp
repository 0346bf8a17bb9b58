#include "firmware/loader_slots.h"

void LoaderSlots::CountStart() {
  std::lock_guard lock(m_mutex);
  ++m_nLoaderRunning;
}

int LoaderSlots::Claim() {
  std::lock_guard lock(m_mutex);
  for (int slot = 0; slot < kLoaderMaxLimit; ++slot) {
    if (!m_bSlotBusy[slot]) {
      m_bSlotBusy[slot] = true;
      return slot;
    }
  }
  return kLoaderMaxLimit - 1;  // not reached: the dispatcher never counts more than the slots
}

void LoaderSlots::Release(int slot) {
  {
    std::lock_guard lock(m_mutex);
    if (slot >= 0 && slot < kLoaderMaxLimit) m_bSlotBusy[slot] = false;
    --m_nLoaderRunning;
  }
  m_changed.notify_all();
}

void LoaderSlots::WaitForNone() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return m_nLoaderRunning == 0; });
}

void LoaderSlots::Wake() {
  { std::lock_guard lock(m_mutex); }
  m_changed.notify_all();
}

int LoaderSlots::Running() const {
  std::lock_guard lock(m_mutex);
  return m_nLoaderRunning;
}
