// Where a newly read attachment goes among the composer's two slots. A third file takes the
// second slot's place, and the user is told which file it replaced; the same file twice is
// refused, since sending it twice only doubles what leaves the device.
import type { AttachedFile, AttachSlot } from './ports';

export type AttachSlots = { first: AttachedFile | null; second: AttachedFile | null };

export type SlotPlacement =
  { kind: 'placed'; slots: AttachSlots; replaced?: string } | { kind: 'duplicate'; name: string };

// A photo is the same by its picture, whatever its name; a document by its name and text.
const sameFile = (a: AttachedFile, b: AttachedFile) =>
  a.image || b.image ? a.image?.data === b.image?.data : a.name === b.name && a.text === b.text;

/** A second attachment replaces any earlier second one. */
export const chooseAttachSlot = (hasFirst: boolean): AttachSlot => (hasFirst ? 'second' : 'first');

export function placeAttachment(slots: AttachSlots, slot: AttachSlot, file: AttachedFile): SlotPlacement {
  const twin = [slots.first, slots.second].find((other) => other && sameFile(other, file));
  if (twin) return { kind: 'duplicate', name: twin.name };
  if (slot === 'first') return { kind: 'placed', slots: { first: file, second: slots.second } };
  return {
    kind: 'placed',
    slots: { ...slots, second: file },
    ...(slots.second ? { replaced: slots.second.name } : {}),
  };
}
