// The pairing text drawn as a QR code image, as a data URL.
import QRCode from 'qrcode';

export const PAIRING_QR_OPTIONS = {
  margin: 1,
  width: 280,
  errorCorrectionLevel: 'M',
  color: { dark: '#12141a', light: '#ffffff' },
} as const;

export async function pairingQrDataUrl(text: string): Promise<string | null> {
  try {
    return await QRCode.toDataURL(text, PAIRING_QR_OPTIONS);
  } catch {
    return null;
  }
}
