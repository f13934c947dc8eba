// The Macs signed in to the account: GET and DELETE /v1/mac/devices.
import { isObject, pathWithId, readJson, type AccountService } from './account_service';

export interface MacDevice {
  id: string;
  name: string;
  current: boolean;
  createdAt: number;
  lastUsedAt: number;
}

const seconds = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function readMacDevice(value: unknown): MacDevice | null {
  if (!isObject(value) || typeof value.id !== 'string') return null;
  return {
    id: value.id,
    name: typeof value.name === 'string' ? value.name : '',
    current: value.current === true,
    createdAt: seconds(value.createdAt),
    lastUsedAt: seconds(value.lastUsedAt),
  };
}

/** The list, or null when the service cannot give one. */
export async function listMacDevices(service: AccountService): Promise<MacDevice[] | null> {
  try {
    const response = await service.fetch(`${service.base}/v1/mac/devices`, {
      method: 'GET',
      headers: service.installHeaders(),
    });
    if (!response.ok) return null;
    const body = await readJson(response);
    if (!isObject(body) || !Array.isArray(body.devices)) return null;
    return body.devices.map(readMacDevice).filter((device): device is MacDevice => device !== null);
  } catch {
    return null;
  }
}

export async function removeMacDevice(service: AccountService, id: string): Promise<boolean> {
  try {
    const response = await service.fetch(`${service.base}${pathWithId('/v1/mac/devices', id)}`, {
      method: 'DELETE',
      headers: service.installHeaders(),
    });
    return response.ok;
  } catch {
    return false;
  }
}
