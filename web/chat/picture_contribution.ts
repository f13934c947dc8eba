// Pictures in Direct Chat: a photo of the thread carried into a follow-up, the attached photos
// sent as images, and the shelf of sent photos a later edit finds again. Kloak Chat sends no
// pictures.
import type { ChatImage } from './chat_types';
import type { Contribution, SessionView } from './contributions';
import { isOutsideModel } from './models';
import {
  PictureQuestionLog,
  candidatePhoto,
  carriedPhoto,
  reuseHistory,
  storedPictureToReuse,
  suggestionPhoto,
  type HistoryEntry,
  type MadePictureData,
} from './picture';
import { imageRequestFields, isImageAttachment } from './prompt';

// The conversation's recently sent photos, by the user message's display index.
export type PhotoShelf = {
  remember(conversationId: string, index: number, display: string, image: ChatImage): void;
  find(
    conversationId: string,
    displayHistory: readonly { role: string; content: string }[],
    index: number,
  ): ChatImage | null;
};

// The sealed store of made pictures, which a reply's "orvane-made:" links name.
export type MadePictures = { picture(name: string): Promise<string | undefined> };

// The made picture of the last answer, opened from the store.
async function storedPicture(
  history: readonly HistoryEntry[],
  pictures: MadePictures | undefined,
): Promise<MadePictureData | undefined> {
  const target = storedPictureToReuse(history);
  if (!target || !pictures) return undefined;
  let data: string | undefined;
  try {
    data = await pictures.picture(target.slice('orvane-made:'.length));
  } catch {
    data = undefined;
  }
  return (wanted) => (wanted === target ? data : undefined);
}

// What the picture events of one call told: a candidate photo was used, or the answer asked
// which picture was meant.
type HeardPictures = { candidateUsed: boolean; question: boolean };

export function picturesContribution(shelf: PhotoShelf, pictures?: MadePictures): Contribution {
  const questions = new WeakMap<object, PictureQuestionLog>();
  const heard = new WeakMap<object, HeardPictures>();
  const questionsOf = (sessionKey: object) => {
    let log = questions.get(sessionKey);
    if (!log) questions.set(sessionKey, (log = new PictureQuestionLog()));
    return log;
  };
  const photosAt = (view: SessionView) => (index: number) => {
    const image = shelf.find(view.conversationId, view.thread.displayHistory, index);
    return image ? [image] : [];
  };
  const remember = (view: SessionView, index: number, image: ChatImage) => {
    const message = view.thread.displayHistory[index];
    if (message?.role === 'user') shelf.remember(view.conversationId, index, message.content, image);
  };
  return {
    name: 'pictures',
    modes: ['open_research'],
    async beforeSend(draft) {
      let options = draft.options;
      if (!isOutsideModel(draft.model) && draft.attachments.length === 0 && !options.image && !options.candidateImage) {
        const history = reuseHistory(draft.thread);
        const at = photosAt(draft);
        const made = await storedPicture(history, pictures);
        const carried =
          (options.fromSuggestion
            ? suggestionPhoto(draft.text, draft.conversationId, history, at, questionsOf(draft.sessionKey))
            : undefined) ?? carriedPhoto(draft.text, history, at, made);
        const candidate = carried ? undefined : candidatePhoto(draft.text, history, at, made);
        options = { ...options, image: carried?.image, candidateImage: candidate?.image };
      }
      if (!options.image) {
        const fields = imageRequestFields(draft.attachments.filter(isImageAttachment));
        if (fields.image) options = { ...options, ...fields, extraImages: options.extraImages ?? fields.extraImages };
      }
      return { kind: 'go', options };
    },
    requestFields(turn) {
      if (turn.kind !== 'send') return {};
      const { options } = turn;
      const events: HeardPictures = { candidateUsed: false, question: false };
      heard.set(turn.turnKey, events);
      return {
        image: options.image,
        extraImages: options.extraImages,
        candidateImage: options.image ? undefined : options.candidateImage,
        onPicture: (event) => {
          if (event === 'question') events.question = true;
          else if (options.candidateImage && !options.image) events.candidateUsed = true;
        },
      };
    },
    onTurnAdded(turn) {
      if (turn.options.image && !isOutsideModel(turn.model))
        remember(turn, turn.thread.displayHistory.length - 1, turn.options.image);
    },
    onDone(turn) {
      const events = heard.get(turn.turnKey);
      if (events?.question)
        questionsOf(turn.sessionKey).record(turn.conversationId, turn.thread.wireHistory.at(-1)!.content);
      const candidate = turn.options.candidateImage;
      if (events?.candidateUsed && candidate && !isOutsideModel(turn.model)) remember(turn, turn.index - 1, candidate);
    },
  };
}
