import { createRoot } from 'react-dom/client';

// Minimal entry until the full boot and router land.
const root = document.getElementById('root');
if (root) createRoot(root).render(<p>Orvane</p>);
