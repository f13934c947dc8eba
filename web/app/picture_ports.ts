// The answers' pictures as the chat screen reaches them: made pictures from the sealed pictures
// store, the viewer's save into Downloads and its problem report.
import type { ReplyPictures } from '../chat/RichReply';
import type { PictureStore } from '../chat/picture_store';
import { saveUrlDownload } from '../shell/files';

export function replyPictures(store: Pick<PictureStore, 'picture'>, reportPicture: () => void): ReplyPictures {
  return {
    load: (name) => store.picture(name),
    async save(dataUrl, fileName) {
      const comma = dataUrl.indexOf(',');
      if (!dataUrl.startsWith('data:image/') || comma < 0) return null;
      try {
        return await saveUrlDownload(dataUrl, fileName);
      } catch {
        return null;
      }
    },
    report: () => reportPicture(),
  };
}
