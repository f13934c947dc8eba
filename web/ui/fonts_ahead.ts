// Looking the chat screen's fonts up before it draws. The first use of a family at a size and
// weight makes the web view ask the system's font library for it, and each family of the `--sans`
// list that this computer lacks is asked for in vain at each of them; all those answers at once
// made the chat screen's first layout one long task, and one face's families asked for at once made
// a task of up to 300 ms under load. Laid out here one family and face per task, while the start
// screen shows, they are kept by the web view, and the chat screen's layout finds them.
import { nextTask } from '../lib/next_task';
import chatScreenType from './chat_screen_type.json';

/** A size and weight of the `--sans` text the chat screen sets. */
export type TypeFace = { size: string; weight: number };

/** The faces of the chat screen as it opens (the end-to-end check of the chat screen keeps it whole). */
export const CHAT_SCREEN_TYPE: readonly TypeFace[] = chatScreenType;

const HIDDEN_BOX =
  'position:absolute;left:0;top:0;width:0;height:0;overflow:hidden;visibility:hidden;pointer-events:none';

/** The families of a CSS font-family list, each as written there (quoted names keep their quotes,
 * so a generic family stays generic). */
function familiesOf(list: string): string[] {
  return list
    .split(',')
    .map((family) => family.trim())
    .filter((family) => family !== '');
}

/** Lays hidden samples of each face out, one family of the `--sans` list per task and then the
 * list itself, so no task asks the font library for more than one family; the page shows nothing
 * of it. */
export async function resolveFontsAhead(doc: Document, faces: readonly TypeFace[] = CHAT_SCREEN_TYPE): Promise<void> {
  const box = doc.createElement('div');
  box.setAttribute('aria-hidden', 'true');
  box.style.cssText = HIDDEN_BOX;
  doc.body.append(box);
  try {
    const families = familiesOf(getComputedStyle(doc.documentElement).getPropertyValue('--sans'));
    for (const face of faces) {
      for (const family of [...families, 'var(--sans)']) {
        await nextTask();
        const sample = doc.createElement('span');
        sample.textContent = 'Aa';
        sample.style.fontFamily = family;
        sample.style.fontSize = face.size;
        sample.style.fontWeight = String(face.weight);
        box.append(sample);
        // Reading the width lays the sample out now, in this task, which looks its fonts up.
        void sample.offsetWidth;
      }
    }
  } finally {
    box.remove();
  }
}
