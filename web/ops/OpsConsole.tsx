// The owner's console.
export function OpsConsole({ path }: { path: string }) {
  return <main data-ops={path} />;
}
export default OpsConsole;
